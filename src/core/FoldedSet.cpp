// The folded-line multiset: a flat table of fingerprints of case-folded lines, in Robin Hood order.
#include "core/FoldedSet.h"

#include <cstring>
#include <string>

#include "core/AnsiText.h"
#include "core/LargeBlock.h"

namespace lindavar {
namespace {

constexpr std::uint8_t kBigCount = 0xFF;  // the count lives in big_counts_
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

// Growth starts when a new distinct line would make the table more than nine tenths full; a
// Reserve leaves an eighth free, so that the lines added after a file's index was built do not
// make the whole table move at once.
inline bool Fits(std::size_t lines, std::size_t capacity) { return lines * 10 <= capacity * 9; }
inline std::size_t ReservedCapacity(std::size_t lines) {
  const std::size_t capacity = lines + lines / 7 + 1;  // at most seven eighths full
  return capacity < kMinCapacity ? kMinCapacity : capacity;
}

}  // namespace

std::uint32_t FoldedSet::Fingerprint(std::string_view line) const {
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
  const auto key = static_cast<std::uint32_t>(hash >> 32);
  return key != 0 ? key : 1;  // 0 marks an empty slot
}

std::size_t FoldedSet::Find(std::uint32_t key, bool* found) const {
  const std::size_t size = keys_.size();
  std::size_t i = Home(key);
  *found = false;
  // Homes rise with fingerprints, so up to the end of the table a run is in the order of its
  // fingerprints: a smaller one sits there for an earlier or the same home and a larger one for
  // the same or a later home, except a line whose run wrapped round from the end of the table
  // (its home lies past its slot), which comes first.
  for (; i < size; ++i) {
    const std::uint32_t held = keys_[i];
    if (held == key) {
      *found = true;
      return i;
    }
    if (held == 0 || (held > key && Home(held) <= i)) return i;
  }
  // The search itself wrapped round: compare by the distance from each home.
  i = 0;
  for (std::size_t distance = size - Home(key);; ++distance, ++i) {
    const std::uint32_t held = keys_[i];
    if (held == key) {
      *found = true;
      return i;
    }
    if (held == 0) return i;
    // The line held here sits nearer its home than `key` would: its home comes later. The same
    // distance is the same home, whose lines stand in the order of their fingerprints.
    const std::size_t held_distance = Distance(i, Home(held));
    if (held_distance < distance || (held_distance == distance && held > key)) return i;
  }
}

void FoldedSet::Rehash(std::size_t capacity) {
  std::vector<std::uint32_t> old_keys;
  std::vector<std::uint8_t> old_counts;
  old_keys.swap(keys_);
  old_counts.swap(counts_);
  keys_.reserve(capacity);
  counts_.reserve(capacity);
  AdviseLargeBlock(keys_.data(), capacity * sizeof(std::uint32_t));
  AdviseLargeBlock(counts_.data(), capacity);
  keys_.assign(capacity, 0);
  counts_.assign(capacity, 0);
  // In the old order the fingerprints come nearly sorted, and so do their new homes: each line
  // lands at the end of the run before it, a step or two from its home, in memory read in order.
  for (std::size_t j = 0; j < old_keys.size(); ++j) {
    if (old_keys[j] == 0) continue;
    bool found = false;
    PlaceAt(Find(old_keys[j], &found), old_keys[j], old_counts[j]);
  }
}

void FoldedSet::PlaceAt(std::size_t index, std::uint32_t key, std::uint8_t copies) {
  // Every line from `index` to the end of its run moves one slot on: the order stays, and each
  // stays at or after its home. Runs are short, a few slots: one pass, each slot taking the line
  // before it.
  const std::size_t size = keys_.size();
  for (std::size_t i = index;;) {
    const std::uint32_t moved_key = keys_[i];
    const std::uint8_t moved_copies = counts_[i];
    keys_[i] = key;
    counts_[i] = copies;
    if (moved_key == 0) return;
    key = moved_key;
    copies = moved_copies;
    if (++i == size) i = 0;
  }
}

void FoldedSet::Reserve(std::size_t lines) {
  const std::size_t capacity = ReservedCapacity(lines);
  if (capacity > keys_.size()) Rehash(capacity);
}

void FoldedSet::Grow(std::size_t lines) {
  if (!keys_.empty() && Fits(lines, keys_.size())) return;
  // By a quarter at least, so that a line at a time costs O(1) moves on average.
  std::size_t capacity = ReservedCapacity(lines);
  const std::size_t quarter_more = keys_.size() + keys_.size() / 4;
  Rehash(capacity > quarter_more ? capacity : quarter_more);
}

void FoldedSet::Insert(std::string_view line) {
  const std::uint32_t key = Fingerprint(line);
  if (keys_.empty()) {
    Grow(1);
  } else if (!Fits(used_ + 1, keys_.size())) {
    // A copy of a held line needs no room: a full table stays as it is.
    bool found = false;
    Find(key, &found);
    if (!found) Grow(used_ + 1);
  }
  InsertKey(key);
}

void FoldedSet::InsertLines(const LineList& lines, std::size_t first, std::size_t count) {
  if (count == 0) return;
  // Room for all at once: one allocation instead of a chain of rehashes. The fingerprints of a
  // batch come first and their slots are fetched meanwhile, so that a million lines do not wait
  // a million times, one after the other, for a slot far away in memory.
  Grow(used_ + count);
  constexpr std::size_t kBatch = 32;
  std::uint32_t keys[kBatch];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = count - done < kBatch ? count - done : kBatch;
    for (std::size_t j = 0; j < n; ++j) {
      keys[j] = Fingerprint(lines[first + done + j]);
#if defined(__GNUC__)
      const std::size_t home = Home(keys[j]);
      __builtin_prefetch(&keys_[home], 1);
      __builtin_prefetch(&counts_[home], 1);
#endif
    }
    for (std::size_t j = 0; j < n; ++j) InsertKey(keys[j]);
    done += n;
  }
}

void FoldedSet::InsertKey(std::uint32_t key) {
  bool found = false;
  const std::size_t i = Find(key, &found);
  ++count_;
  if (!found) {
    PlaceAt(i, key, 1);
    ++used_;
    return;
  }
  std::uint8_t& copies = counts_[i];
  if (copies == kBigCount) {
    ++big_counts_[key];
  } else if (copies + 1 == kBigCount) {
    big_counts_[key] = kBigCount;
    copies = kBigCount;
  } else {
    ++copies;
  }
}

void FoldedSet::Remove(std::string_view line) {
  if (used_ == 0) return;
  const std::uint32_t key = Fingerprint(line);
  bool found = false;
  const std::size_t i = Find(key, &found);
  if (!found) return;
  std::uint8_t& copies = counts_[i];
  if (copies == kBigCount) {
    auto it = big_counts_.find(key);
    if (--it->second < kBigCount) {
      big_counts_.erase(it);
      copies = kBigCount - 1;
    }
  } else if (copies > 1) {
    --copies;
  } else {
    EraseSlot(i);
    --used_;
  }
  --count_;
}

void FoldedSet::EraseSlot(std::size_t index) {
  // Backward shift: the rest of the run moves one slot back, up to its first line that stands
  // at its home, so that lookups never need tombstones.
  const std::size_t size = keys_.size();
  std::size_t hole = index;
  for (;;) {
    std::size_t next = hole + 1 == size ? 0 : hole + 1;
    const std::uint32_t key = keys_[next];
    if (key == 0 || Home(key) == next) break;
    keys_[hole] = key;
    counts_[hole] = counts_[next];
    hole = next;
  }
  keys_[hole] = 0;
  counts_[hole] = 0;
}

bool FoldedSet::MayContain(std::string_view line) const {
  if (used_ == 0) return false;
  bool found = false;
  Find(Fingerprint(line), &found);
  return found;
}

void FoldedSet::Clear() {
  std::vector<std::uint32_t>().swap(keys_);
  std::vector<std::uint8_t>().swap(counts_);
  big_counts_.clear();
  count_ = 0;
  used_ = 0;
}

}  // namespace lindavar
