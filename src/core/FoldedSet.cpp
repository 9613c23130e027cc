// The folded-line multiset: a flat table of fingerprints of case-folded lines and their counts.
#include "core/FoldedSet.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "core/AnsiText.h"

namespace lindavar {
namespace {

constexpr std::size_t kMinCapacity = 16;

// The finaliser of SplitMix64: every input bit reaches every output bit.
std::uint64_t Avalanche(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

// Eight bytes a step. Our own rather than std::hash, so that every platform gets the same
// fingerprints (the tests hold lines known to share one).
std::uint64_t HashBytes(const char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(n) * 0xFF51AFD7ED558CCDULL);
  while (n > 0) {
    const std::size_t step = std::min<std::size_t>(n, 8);
    std::uint64_t word = 0;  // the last one padded with zeros
    std::memcpy(&word, p, step);
    h = std::rotl(h ^ (word * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
    p += step;
    n -= step;
  }
  return Avalanche(h);
}

// A new distinct line may fill the table up to seven eighths; a Reserve leaves a third free.
bool Fits(std::size_t lines, std::size_t capacity) { return lines * 8 <= capacity * 7; }

}  // namespace

std::uint32_t FoldedSet::Fingerprint(std::string_view line) const {
  // Hosts lines are short: folded on the stack, a longer one in a string of its own.
  char small[256];
  std::string large;
  char* folded = small;
  if (line.size() > sizeof small) {
    large.assign(line);
    folded = large.data();
  } else {
    std::copy(line.begin(), line.end(), small);
  }
  AnsiLowerCaseInPlace(folded, line.size(), code_page_);
  return static_cast<std::uint32_t>(HashBytes(folded, line.size()) >> 32);
}

std::size_t FoldedSet::Home(std::uint32_t fingerprint) const {
  return static_cast<std::size_t>((std::uint64_t{fingerprint} * slots_.size()) >> 32);
}

std::size_t FoldedSet::Find(std::uint32_t fingerprint) const {
  std::size_t i = Home(fingerprint);
  while (slots_[i].count != 0 && slots_[i].fingerprint != fingerprint) {
    i = i + 1 == slots_.size() ? 0 : i + 1;
  }
  return i;
}

void FoldedSet::Rehash(std::size_t capacity) {
  const std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(std::max(capacity, kMinCapacity)));
  for (const Slot& slot : old) {
    if (slot.count != 0) slots_[Find(slot.fingerprint)] = slot;
  }
}

void FoldedSet::Reserve(std::size_t lines) {
  if (!Fits(lines, slots_.size())) Rehash(lines + lines / 2);
}

void FoldedSet::Insert(std::string_view line) {
  const std::uint32_t fingerprint = Fingerprint(line);
  if (slots_.empty()) Rehash(kMinCapacity);
  std::size_t i = Find(fingerprint);
  if (slots_[i].count == 0) {
    if (!Fits(used_ + 1, slots_.size())) {
      Rehash(slots_.size() * 2);
      i = Find(fingerprint);
    }
    slots_[i].fingerprint = fingerprint;
    ++used_;
  }
  ++slots_[i].count;
  ++count_;
}

void FoldedSet::Remove(std::string_view line) {
  if (used_ == 0) return;
  const std::size_t i = Find(Fingerprint(line));
  if (slots_[i].count == 0) return;
  --count_;
  if (--slots_[i].count == 0) {
    EraseSlot(i);
    --used_;
  }
}

void FoldedSet::EraseSlot(std::size_t hole) {
  // Backward shift, so that lookups need no tombstones: each line after the hole in its run moves
  // into it unless its home lies after the hole, up to the run's end.
  const std::size_t size = slots_.size();
  for (std::size_t next = hole + 1 == size ? 0 : hole + 1; slots_[next].count != 0;
       next = next + 1 == size ? 0 : next + 1) {
    // How far each of its home and the hole lies behind `next`, round the table's end.
    const std::size_t from_home = (next + size - Home(slots_[next].fingerprint)) % size;
    const std::size_t from_hole = (next + size - hole) % size;
    if (from_home >= from_hole) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{};
}

bool FoldedSet::MayContain(std::string_view line) const {
  return used_ != 0 && slots_[Find(Fingerprint(line))].count != 0;
}

void FoldedSet::Clear() {
  std::vector<Slot>().swap(slots_);
  count_ = 0;
  used_ = 0;
}

}  // namespace lindavar
