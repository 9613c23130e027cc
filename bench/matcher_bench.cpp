// The wildcard matcher on the inputs that hurt a backtracking matcher, and on a search's
// everyday load.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/ZiFuChuanSouSuo.h"

namespace {

// 50,000 bytes of the alphabet without 'z', so any pattern that asks for a 'z' fails, and
// only after every other letter has been found many times over.
std::string FailingEntry() {
  std::string text;
  while (text.size() < 50'000) text += "abcdefghijklmnopqrstuvwxy";
  text.resize(50'000);
  return text;
}

// The search's shape for a keyword of single letters between stars: `stars` stars in all, the
// last letter the missing 'z'.
std::string StarsAroundLetters(int stars) {
  std::string pattern = "*";
  for (int i = 0; i + 1 < stars; ++i) {
    pattern += i + 2 == stars ? 'z' : static_cast<char>('a' + i % 25);
    pattern += '*';
  }
  return pattern;
}

void RunOnFailingEntry(benchmark::State& state, const std::string& pattern) {
  const std::string text = FailingEntry();
  bool matched = true;
  for (auto _ : state) {
    matched = lindavar::MatchText(text, pattern);
    benchmark::DoNotOptimize(matched);
  }
  if (matched) state.SkipWithError("the entry was meant to fail");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FortyStarsFailing(benchmark::State& state) {
  RunOnFailingEntry(state, StarsAroundLetters(40));
}
BENCHMARK(BM_FortyStarsFailing)->Unit(benchmark::kMicrosecond);

void BM_ThirtyStarsFailing(benchmark::State& state) {
  RunOnFailingEntry(state, StarsAroundLetters(30));
}
BENCHMARK(BM_ThirtyStarsFailing)->Unit(benchmark::kMicrosecond);

// A keyword whose first two letters turn up every 25 bytes.
void BM_PlainKeywordFailing(benchmark::State& state) { RunOnFailingEntry(state, "*xyz*"); }
BENCHMARK(BM_PlainKeywordFailing)->Unit(benchmark::kMicrosecond);

// The bound of the substring search: a 100-byte keyword that almost fits at every position.
void BM_NearMissKeywordWorstCase(benchmark::State& state) {
  const std::string text(50'000, 'a');
  const std::string pattern = "*" + std::string(99, 'a') + "b*";
  for (auto _ : state) benchmark::DoNotOptimize(lindavar::MatchText(text, pattern));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NearMissKeywordWorstCase)->Unit(benchmark::kMicrosecond);

// A hosts file's worth of typical lines, one in fifty holding "ads".
std::vector<std::string> HostLines(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 50 == 0) {
      lines.push_back("127.0.0.1 ads" + std::to_string(i) + ".tracker.example");
    } else if (i % 97 == 0) {
      lines.push_back("# blocked since " + std::to_string(i));
    } else {
      lines.push_back("127.0.0.1 www.host" + std::to_string(i) + ".example.com");
    }
  }
  return lines;
}

void BM_SearchAdsOverHostLines(benchmark::State& state) {
  const std::vector<std::string> lines = HostLines(static_cast<std::size_t>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& line : lines) found += lindavar::MatchText(line, "*ads*");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchAdsOverHostLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SearchWildKeywordOverHostLines(benchmark::State& state) {
  const std::vector<std::string> lines = HostLines(static_cast<std::size_t>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& line : lines) found += lindavar::MatchText(line, "*a?s*track*");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchWildKeywordOverHostLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
