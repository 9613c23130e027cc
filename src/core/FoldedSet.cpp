// The folded-line multiset: a flat table of hashes of case-folded lines.
#include "core/FoldedSet.h"

#include <cstring>
#include <string>

#include "core/AnsiText.h"
#include "core/LargeBlock.h"

namespace lindavar {
namespace {

constexpr std::uint64_t kCountMask = 0xFF;
constexpr std::uint64_t kKeyMask = ~kCountMask;
constexpr std::uint64_t kBigCount = 0xFF;  // the count lives in big_counts_
constexpr std::size_t kMinCapacity = 16;

inline std::uint64_t Rotl(std::uint64_t x, int r) { return x << r | x >> (64 - r); }

// The finaliser of SplitMix64: every input bit reaches every output bit.
inline std::uint64_t Avalanche(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t HashBytes(const char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(n) * 0xFF51AFD7ED558CCDULL);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = Rotl(h ^ (word * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = Rotl(h ^ (word * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
  }
  return Avalanche(h);
}

// ASCII capitals of a word of eight ASCII bytes lowered at once: a byte has its top bit set in
// `from_a` when it is 'A' or above and in `past_z` when it is above 'Z' (no byte is 0x80 or
// above, so no sum carries into the next byte).
inline std::uint64_t LowerAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t from_a = word + kOnes * (0x80 - 'A');
  const std::uint64_t past_z = word + kOnes * (0x80 - 'Z' - 1);
  return word | ((from_a & ~past_z & kOnes * 0x80) >> 2);
}

// HashBytes of the line lowered, for a line of ASCII bytes alone, without a copy: every code page
// folds ASCII as A to Z, and no ASCII byte is a trail byte where no lead byte stands. False, with
// nothing computed worth keeping, at the first byte from 0x80.
bool HashAsciiFolded(const char* p, std::size_t n, std::uint64_t* hash) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(n) * 0xFF51AFD7ED558CCDULL);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & kHigh) != 0) return false;
    h = Rotl(h ^ (LowerAsciiWord(word) * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    if ((word & kHigh) != 0) return false;
    h = Rotl(h ^ (LowerAsciiWord(word) * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
  }
  *hash = Avalanche(h);
  return true;
}

// Room for `lines` distinct lines at a load of at most three quarters.
inline bool Fits(std::size_t lines, std::size_t capacity) { return lines * 4 <= capacity * 3; }

}  // namespace

std::uint64_t FoldedSet::HashFolded(std::string_view line) const {
  std::uint64_t hash = 0;
  if (!HashAsciiFolded(line.data(), line.size(), &hash)) {
    // A line with a byte from 0x80 folds by its code page's rules. Hosts lines are short: fold
    // on the stack; a longer line uses a buffer kept per thread, which stops allocating once it
    // has reached the longest line seen.
    char small[512];
    char* folded = small;
    thread_local std::string large;
    if (line.size() > sizeof small) {
      large.assign(line);
      folded = large.data();
    } else {
      std::memcpy(small, line.data(), line.size());
    }
    AnsiLowerCaseInPlace(folded, line.size(), code_page_);
    hash = HashBytes(folded, line.size());
  }
  hash &= kKeyMask;
  return hash != 0 ? hash : 1ULL << 8;  // 0 marks an empty slot
}

std::size_t FoldedSet::Home(std::uint64_t hash) const {
  // The top 32 bits scaled to the table: no power-of-two size needed, so it can grow by half.
  return static_cast<std::size_t>(((hash >> 32) * static_cast<std::uint64_t>(slots_.size())) >> 32);
}

std::size_t FoldedSet::Find(std::uint64_t key) const {
  std::size_t i = Home(key);
  while (slots_[i] != 0 && (slots_[i] & kKeyMask) != key) {
    if (++i == slots_.size()) i = 0;
  }
  return i;
}

void FoldedSet::Rehash(std::size_t capacity) {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.reserve(capacity);
  AdviseLargeBlock(slots_.data(), capacity * sizeof(std::uint64_t));
  slots_.assign(capacity, 0);
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t i = Home(slot);
    while (slots_[i] != 0) {
      if (++i == slots_.size()) i = 0;
    }
    slots_[i] = slot;
  }
}

void FoldedSet::Reserve(std::size_t lines) {
  std::size_t capacity = kMinCapacity;
  while (!Fits(lines, capacity)) capacity += capacity / 2;
  if (capacity > slots_.size()) Rehash(capacity);
}

void FoldedSet::Insert(std::string_view line) {
  const std::uint64_t key = HashFolded(line);
  if (slots_.empty() || !Fits(used_ + 1, slots_.size())) {
    std::size_t capacity = slots_.empty() ? kMinCapacity : slots_.size();
    while (!Fits(used_ + 1, capacity)) capacity += capacity / 2;
    Rehash(capacity);
  }
  InsertKey(key);
}

void FoldedSet::InsertLines(const LineList& lines, std::size_t first, std::size_t count) {
  if (count == 0) return;
  // Room for all at once: one allocation instead of a chain of rehashes. The hashes of a batch
  // come first and their slots are fetched meanwhile, so that a million lines do not wait a
  // million times, one after the other, for a slot far away in memory.
  Reserve(used_ + count);
  constexpr std::size_t kBatch = 16;
  std::uint64_t keys[kBatch];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = count - done < kBatch ? count - done : kBatch;
    for (std::size_t j = 0; j < n; ++j) {
      keys[j] = HashFolded(lines[first + done + j]);
#if defined(__GNUC__)
      __builtin_prefetch(&slots_[Home(keys[j])], 1);
#endif
    }
    for (std::size_t j = 0; j < n; ++j) InsertKey(keys[j]);
    done += n;
  }
}

void FoldedSet::InsertKey(std::uint64_t key) {
  const std::size_t i = Find(key);
  std::uint64_t& slot = slots_[i];
  if (slot == 0) {
    slot = key | 1;
    ++used_;
  } else {
    const std::uint64_t copies = slot & kCountMask;
    if (copies == kBigCount) {
      ++big_counts_[key];
    } else if (copies + 1 == kBigCount) {
      big_counts_[key] = kBigCount;
      slot = key | kBigCount;
    } else {
      ++slot;
    }
  }
  ++count_;
}

void FoldedSet::Remove(std::string_view line) {
  if (used_ == 0) return;
  const std::uint64_t key = HashFolded(line);
  const std::size_t i = Find(key);
  std::uint64_t& slot = slots_[i];
  if (slot == 0) return;
  const std::uint64_t copies = slot & kCountMask;
  if (copies == kBigCount) {
    auto it = big_counts_.find(key);
    if (--it->second < kBigCount) {
      big_counts_.erase(it);
      slot = key | (kBigCount - 1);
    }
  } else if (copies > 1) {
    --slot;
  } else {
    EraseSlot(i);
    --used_;
  }
  --count_;
}

void FoldedSet::EraseSlot(std::size_t index) {
  // Backward shift: pull later members of the run into the hole when their home allows, so
  // that lookups never need tombstones.
  std::size_t hole = index;
  std::size_t j = index;
  for (;;) {
    if (++j == slots_.size()) j = 0;
    if (slots_[j] == 0) break;
    const std::size_t home = Home(slots_[j]);
    // The slot at j may move to the hole unless its home lies cyclically in (hole, j].
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!stays) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
}

bool FoldedSet::MayContain(std::string_view line) const {
  if (used_ == 0) return false;
  return slots_[Find(HashFolded(line))] != 0;
}

void FoldedSet::Clear() {
  std::vector<std::uint64_t>().swap(slots_);
  big_counts_.clear();
  count_ = 0;
  used_ = 0;
}

}  // namespace lindavar
