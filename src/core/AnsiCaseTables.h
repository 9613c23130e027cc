// The generated lower-case tables behind AnsiLowerCase (scripts/gen_case_tables.py writes
// AnsiCaseTables.cpp); private to the core.
#pragma once

#include <cstdint>
#include <span>

namespace lindavar {

// Codes first, first + stride, ..., last each lower-case to code + delta. Runs are sorted by
// `first` and disjoint, so a binary search on `first` finds the only candidate.
struct CaseRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;  // 1, or 2 for blocks where capitals and small letters alternate
};

// Unicode code points from U+0080 whose simple lower case has the same UTF-8 length.
extern const std::span<const CaseRun> kUtf8LowerRuns;
// GBK double-byte codes (lead << 8 | trail) whose lower case is again a double-byte code.
extern const std::span<const CaseRun> kGbkLowerRuns;

}  // namespace lindavar
