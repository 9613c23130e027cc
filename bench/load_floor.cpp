// The floor under the program's load, timed the way bench/lindavar_figures times the load: in a
// fresh process, from the open to the last line's place recorded. It reads the file whole into
// one buffer, with the huge-page hint the program gives its read buffer, and records where each
// line starts; nothing else a program that holds the file's lines can leave out.
//
//   load_floor FILE    prints: <ms> hint=<accepted|refused|none> anon_huge_kib=<N>
//
// hint: whether the kernel accepted MADV_HUGEPAGE on the buffer (none: the buffer holds no whole
// 2 MiB page); anon_huge_kib: the process's memory in huge pages afterwards (AnonHugePages).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "load_floor: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

// As the program's read: the whole 2 MiB pages inside the buffer, before its first touch.
const char* AdviseHugePages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end <= begin) return "none";
  return ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0 ? "accepted"
                                                                                    : "refused";
}

long AnonHugeKib() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("AnonHugePages:", 0) == 0) return std::strtol(line.c_str() + 14, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_floor FILE\n");
    return 64;
  }
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open");
  struct stat info {};
  if (::fstat(fd, &info) != 0) Fail("fstat");
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::unique_ptr<char[]> buffer(new char[size + 1]);
  const char* const hint = AdviseHugePages(buffer.get(), size + 1);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::read(fd, buffer.get() + done, size - done);
    if (got == 0) break;
    if (got < 0 && errno != EINTR) Fail("read");
    if (got > 0) done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  const std::string_view text(buffer.get(), size);
  // Room for the most lines the file can hold, so that the array never moves: only the pages
  // written are ever made.
  std::vector<std::size_t> starts;
  starts.reserve(size + 1);
  for (std::size_t at = 0; at < size;) {
    starts.push_back(at);
    const std::size_t lf = text.find('\n', at);
    at = lf == std::string_view::npos ? size : lf + 1;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f hint=%s anon_huge_kib=%ld lines=%zu\n", ms, hint, AnonHugeKib(), starts.size());
  return 0;
}
