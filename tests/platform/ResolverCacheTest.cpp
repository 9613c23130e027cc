// The machine's resolver caches: on Windows the DNS client's, through the system's dnsapi.dll;
// on Linux, each cache's tool runs only where it runs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ResolverCache.h"

#ifdef _WIN32
#include "platform/win32/ResolverCacheWin32.h"
#else
#include "platform/posix/ResolverCachePosix.h"
#include "support/ScriptedRunner.h"
#endif

namespace lindavar::platform {
namespace {

#ifdef _WIN32

// Drives the resolver cache classes and checks what they report or run, with _WIN32 choosing which
// half is compiled. The Windows half builds a DnsClientCache from a DLL path and reads the outcome
// from the result of Flush. The other half hands PosixResolverCache a scripted runner and a
// predicate for which paths exist, calls HostsChanged, then compares the recorded command lines
// with a table.
TEST(DnsClientCacheTest, ADllOrFunctionThatIsMissingIsPassedOver) {
  EXPECT_FALSE(DnsClientCache(L"C:\\nonexistent\\dnsapi.dll").Flush());
  const std::wstring dnsapi = SystemDnsApiPath();
  ASSERT_GE(dnsapi.size(), 11u);
  // The suffix is 11 characters with its backslash; the next line drops 10, so the backslash stays
  // and kernel32.dll lands in the same folder. The size check above keeps the unsigned subtraction
  // from wrapping.
  EXPECT_EQ(dnsapi.substr(dnsapi.size() - 11), L"\\dnsapi.dll");
  const std::wstring kernel32 = dnsapi.substr(0, dnsapi.size() - 10) + L"kernel32.dll";
  EXPECT_FALSE(DnsClientCache(kernel32).Flush()) << "kernel32 has no DnsFlushResolverCache";
  EXPECT_TRUE(DnsClientCache(dnsapi).Flush());
}

TEST(DnsClientCacheTest, TheLoadedDllFlushesAtEverySave) {
  // The program loads the DLL once and calls it after each save: every call reaches it.
  DnsClientCache held(SystemDnsApiPath());
  for (int save = 0; save < 3; ++save) EXPECT_TRUE(held.Flush()) << "save " << save;
  DnsClientCache missing(L"C:\\nonexistent\\dnsapi.dll");
  EXPECT_FALSE(missing.Flush());
  EXPECT_FALSE(missing.Flush());
  DnsClientCache no_path(L"");
  EXPECT_FALSE(no_path.Flush());
}

#else

TEST(PosixResolverCacheTest, EachCachesToolRunsWhereItsServiceRuns) {
  const std::vector<std::string> resolvectl = {"/usr/bin/resolvectl", "--no-ask-password",
                                               "flush-caches"};
  const std::vector<std::string> nscd = {"/usr/sbin/nscd", "-i", "hosts"};
  // In the last row both services run but resolvectl is not runnable, so nscd alone is expected.
  struct Case {
    const char* what;
    std::set<std::string> present;   // runtime files of the services
    std::set<std::string> runnable;  // tools installed
    std::vector<std::vector<std::string> > runs;
  };
  const std::set<std::string> both_tools = {resolvectl[0], nscd[0]};
  const Case cases[] = {
      {"neither runs", {}, both_tools, {}},
      {"systemd-resolved", {"/run/systemd/resolve"}, both_tools, {resolvectl}},
      {"nscd", {"/run/nscd/socket"}, both_tools, {nscd}},
      {"nscd, older path", {"/var/run/nscd/socket"}, both_tools, {nscd}},
      {"both", {"/run/systemd/resolve", "/run/nscd/socket"}, both_tools, {resolvectl, nscd}},
      {"a tool missing", {"/run/systemd/resolve", "/run/nscd/socket"}, {nscd[0]}, {nscd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScriptedRunner runner;
    runner.runnable = c.runnable;
    // A tool that fails or hangs changes nothing.
    runner.outcomes = {support::ScriptedRunner::Exit(1, "Failed\n")};
    // The predicate holds the row by reference, so the cache must not outlive this pass of the
    // loop.
    PosixResolverCache cache(runner,
                             [&](const std::string& path) { return c.present.count(path) != 0; });
    cache.HostsChanged();
    std::vector<std::vector<std::string> > runs;
    for (const auto& call : runner.calls) {
      runs.push_back(call.argv);
      EXPECT_EQ(call.input, "");
      EXPECT_GT(call.timeout.count(), 0) << "a hung tool would hold the window";
      EXPECT_LE(call.timeout.count(), 5000);
    }
    // Vectors compare in order, so the row "both" also requires resolvectl before nscd, and nscd
    // to run although the scripted outcome is a failure.
    EXPECT_EQ(runs, c.runs);
  }
}

#endif

}  // namespace
}  // namespace lindavar::platform
