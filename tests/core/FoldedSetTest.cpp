// Tests of the folded-line multiset: folding per code page, copies, removal, growth, and a
// comparison with std::unordered_multiset under random operations.
#include "core/FoldedSet.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "CollidingLines.h"
#include "core/AnsiText.h"

namespace lindavar {
namespace {

TEST(FoldedSetTest, FindsALineWhateverItsCase) {
  FoldedSet set(kCodePageGbk);
  EXPECT_FALSE(set.MayContain("127.0.0.1 www.a.example"));
  set.Insert("127.0.0.1 WWW.A.Example");
  EXPECT_TRUE(set.MayContain("127.0.0.1 www.a.example"));
  EXPECT_TRUE(set.MayContain("127.0.0.1 WWW.A.EXAMPLE"));
  // Whole lines only: a comment or other spacing makes another line.
  EXPECT_FALSE(set.MayContain("127.0.0.1 www.a.example #"));
  EXPECT_FALSE(set.MayContain("127.0.0.1  www.a.example"));
  EXPECT_FALSE(set.MayContain("127.0.0.1 www.a.exampl"));
  EXPECT_FALSE(set.MayContain(""));
  EXPECT_EQ(set.size(), 1u);
}

TEST(FoldedSetTest, FoldsInTheSetsCodePage) {
  FoldedSet gbk(kCodePageGbk);
  gbk.Insert("\xA3\xC1\xA6\xB8");                   // full-width A, Greek capital omega
  EXPECT_TRUE(gbk.MayContain("\xA3\xE1\xA6\xD8"));  // their small letters
  gbk.Insert("\x81\x41");                           // a trail byte 'A' is not a letter
  EXPECT_FALSE(gbk.MayContain("\x81\x61"));

  FoldedSet utf8(kCodePageUtf8);
  utf8.Insert("CAF\xC3\x89");  // CAFÉ
  EXPECT_TRUE(utf8.MayContain("caf\xC3\xA9"));
  EXPECT_FALSE(utf8.MayContain("\xA3\xE1\xA6\xD8"));

  FoldedSet western(1252);
  western.Insert("CAF\xC9");
  EXPECT_TRUE(western.MayContain("caf\xC9"));
  EXPECT_FALSE(western.MayContain("caf\xE9"));  // only A to Z fold there
}

// Only A to Z of ASCII fold, whatever the length of the line and the place of the letter, and the
// bytes around A and Z stay themselves.
TEST(FoldedSetTest, FoldsOnlyAToZOfAsciiWhereverTheyStand) {
  FoldedSet set(kCodePageUtf8);
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string upper(length, '.');
      std::string lower(length, '.');
      upper[at] = 'Z';
      lower[at] = 'z';
      set.Insert(upper);
      ASSERT_TRUE(set.MayContain(lower)) << length << " " << at;
      // '@' and '[' lie just outside A to Z; with the case bit set they would be '`' and '{'.
      for (const char outside : {'@', '['}) {
        std::string kept(length, '.');
        std::string flipped(length, '.');
        kept[at] = outside;
        flipped[at] = static_cast<char>(outside | 0x20);
        set.Insert(kept);
        ASSERT_FALSE(set.MayContain(flipped)) << length << " " << at << " " << outside;
        set.Remove(kept);
      }
      set.Remove(lower);
    }
  }
  EXPECT_EQ(set.size(), 0u);
}

// A set reserved for a load's lines holds exactly what one grown a line at a time holds.
TEST(FoldedSetTest, AReservedSetAgreesWithAGrownOne) {
  for (unsigned code_page : {kCodePageGbk, kCodePageUtf8}) {
    SCOPED_TRACE(code_page);
    std::vector<std::string> lines;
    std::vector<std::string> probes;
    for (int i = 0; i < 5000; ++i) {
      std::string line = "0.0.0.0 Host" + std::to_string(i % 1500) + ".Example";
      if (i % 7 == 0) line += "\xA3\xC1";  // a byte from 0x80: the folding by code page
      if (i % 11 == 0) line.clear();       // blank lines, many copies
      if (i % 997 == 0) line = std::string(3000, 'Q');
      lines.push_back(line);
      probes.push_back(AnsiLowerCase(line, code_page));
      probes.push_back(line + "x");
    }
    FoldedSet one_by_one(code_page);
    for (std::size_t i = 100; i < lines.size(); ++i) one_by_one.Insert(lines[i]);
    FoldedSet bulk(code_page);
    bulk.Insert(lines[0]);
    bulk.Reserve(lines.size());
    for (std::size_t i = 100; i < lines.size(); ++i) bulk.Insert(lines[i]);
    bulk.Remove(lines[0]);
    EXPECT_EQ(bulk.size(), one_by_one.size());
    for (const std::string& probe : probes) {
      ASSERT_EQ(bulk.MayContain(probe), one_by_one.MayContain(probe)) << probe;
    }
    // Removing every line empties both alike.
    for (std::size_t i = 100; i < lines.size(); ++i) bulk.Remove(lines[i]);
    EXPECT_EQ(bulk.size(), 0u);
    EXPECT_FALSE(bulk.MayContain(""));
  }
}

TEST(FoldedSetTest, RemoveTakesOneCopyAtATime) {
  FoldedSet set(kCodePageGbk);
  set.Insert("# hosts");
  set.Insert("# HOSTS");
  set.Insert("other");
  EXPECT_EQ(set.size(), 3u);
  set.Remove("# Hosts");
  EXPECT_TRUE(set.MayContain("# hosts"));
  set.Remove("# hosts");
  EXPECT_FALSE(set.MayContain("# hosts"));
  EXPECT_TRUE(set.MayContain("other"));
  set.Remove("# hosts");  // absent: nothing happens
  set.Remove("never there");
  EXPECT_EQ(set.size(), 1u);
}

// Blank lines and repeated comment lines come by the thousand: their copies are kept while the
// table grows and the lines around move through its slots.
TEST(FoldedSetTest, ManyCopiesOfOneLine) {
  const std::string colliding = testing::kCollidingLines[3].first;
  for (const std::string& line : {std::string(), std::string("# comment"), colliding}) {
    SCOPED_TRACE(line);
    FoldedSet set(kCodePageGbk);
    for (int i = 0; i < 1000; ++i) set.Insert(line);
    set.Insert("x");
    EXPECT_EQ(set.size(), 1001u);
    for (int i = 0; i < 999; ++i) {
      set.Remove(line);
      ASSERT_TRUE(set.MayContain(line)) << i;
    }
    set.Remove(line);
    EXPECT_FALSE(set.MayContain(line));
    EXPECT_TRUE(set.MayContain("x"));
    EXPECT_EQ(set.size(), 1u);
    // 300 copies, then 300 removals, with hundreds of other lines inserted and removed meanwhile
    // (each growth and each removal may move the line's slot).
    for (int i = 0; i < 300; ++i) {
      set.Insert(line);
      set.Insert("0.0.0.0 other" + std::to_string(i) + ".example");
      set.Insert("0.0.0.0 more" + std::to_string(i) + ".example");
    }
    set.Insert(testing::kCollidingLines[3].second);  // shares the entry of `colliding`
    set.Remove(testing::kCollidingLines[3].second);
    for (int i = 0; i < 299; ++i) {
      set.Remove(line);
      set.Remove("0.0.0.0 other" + std::to_string(i) + ".example");
      ASSERT_TRUE(set.MayContain(line)) << i;
    }
    set.Remove(line);
    EXPECT_FALSE(set.MayContain(line));
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(set.MayContain("0.0.0.0 more" + std::to_string(i) + ".example")) << i;
    }
    EXPECT_EQ(set.size(), 302u);  // "x", the last "other", the 300 "more"
  }
}

TEST(FoldedSetTest, LongLinesFoldLikeShortOnes) {
  FoldedSet set(kCodePageGbk);
  const std::string upper = "127.0.0.1 " + std::string(20000, 'W') + "\xA3\xC1";
  const std::string lower = "127.0.0.1 " + std::string(20000, 'w') + "\xA3\xE1";
  set.Insert(upper);
  EXPECT_TRUE(set.MayContain(lower));
  EXPECT_FALSE(set.MayContain(lower.substr(0, 512)));
  set.Remove(lower);
  EXPECT_FALSE(set.MayContain(upper));
}

TEST(FoldedSetTest, ClearEmptiesTheSet) {
  FoldedSet set(kCodePageGbk);
  for (int i = 0; i < 1000; ++i) set.Insert("line " + std::to_string(i));
  set.Clear();
  EXPECT_EQ(set.size(), 0u);
  set.Remove("line 7");  // nothing to remove
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.MayContain("line 7"));
  set.Insert("line 7");
  EXPECT_TRUE(set.MayContain("LINE 7"));
}

// Two lines with the same fingerprint are one entry: each "may" be held while either is, and
// removing one copy of either leaves the other, whatever lines stand around them.
TEST(FoldedSetTest, LinesSharingAFingerprintShareOneEntry) {
  for (const auto& [first, second] : testing::kCollidingLines) {
    SCOPED_TRACE(first + " / " + second);
    FoldedSet set(kCodePageGbk);
    for (int i = 0; i < 40; ++i) set.Insert("0.0.0.0 neighbour" + std::to_string(i) + ".example");
    set.Insert(first);
    ASSERT_TRUE(set.MayContain(second))
        << "the pair no longer shares a fingerprint: the hash changed, search for new pairs "
           "(tests/core/CollidingLines.h says how)";
    set.Insert(second);
    EXPECT_EQ(set.size(), 42u);
    set.Remove(first);
    EXPECT_TRUE(set.MayContain(second));
    EXPECT_TRUE(set.MayContain(first));  // only shares the fingerprint now: allowed, never harmful
    // Case folds before the fingerprint: the other case of a line is the same entry.
    std::string upper = second;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    set.Remove(upper);
    EXPECT_FALSE(set.MayContain(second));
    EXPECT_FALSE(set.MayContain(first));
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(set.MayContain("0.0.0.0 NEIGHBOUR" + std::to_string(i) + ".example")) << i;
    }
    EXPECT_EQ(set.size(), 40u);
  }
}

// A table of sixteen slots (the smallest) kept seven eighths full while lines come and go: its
// runs are long, wrap round the table's end and are cut by removals at every place, colliding
// pairs among them.
TEST(FoldedSetTest, ANearlyFullSmallTableThroughChurn) {
  std::vector<std::string> pool;
  std::map<std::string, std::string> entry;  // folded line -> the entry the set holds it by
  for (const auto& [first, second] : testing::kCollidingLines) {
    pool.push_back(first);
    pool.push_back(second);
    entry[first] = entry[second] = first;
  }
  for (int i = 0; i < 30; ++i) {
    const std::string line = "0.0.0.0 pool" + std::to_string(i) + ".example";
    pool.push_back(line);
    entry[line] = line;
  }
  std::mt19937 rng(16);
  FoldedSet set(kCodePageUtf8);
  std::multiset<std::string> model;  // entries, every copy counted
  std::set<std::string> distinct;
  for (int step = 0; step < 20000; ++step) {
    const std::string& line = pool[rng() % pool.size()];
    const std::string& key = entry[line];
    // At most fourteen distinct entries: sixteen slots hold them without growing.
    if (rng() % 2 == 0 && (distinct.size() < 14 || distinct.count(key) > 0)) {
      set.Insert(line);
      model.insert(key);
      distinct.insert(key);
    } else {
      set.Remove(line);
      const auto it = model.find(key);
      if (it != model.end()) model.erase(it);
      if (model.count(key) == 0) distinct.erase(key);
    }
    ASSERT_EQ(set.size(), model.size()) << "step " << step;
    for (const std::string& probe : pool) {
      ASSERT_EQ(set.MayContain(probe), model.count(entry[probe]) > 0)
          << "step " << step << " " << probe;
    }
  }
}

// Random inserts, removals and lookups against a multiset of folded strings. Lines come from a
// small alphabet of letters in both cases and GBK pairs, so that many differ only in case and
// the table's runs grow long and are cut by removals; lines that share a fingerprint count as
// one string.
TEST(FoldedSetModelTest, AgreesWithAnUnorderedMultiset) {
  for (unsigned code_page : {kCodePageGbk, kCodePageUtf8}) {
    SCOPED_TRACE(code_page);
    std::mt19937 rng(code_page);
    const std::vector<std::string> pieces = {"a",        "A",        "b",        "B",
                                             "\xA3\xC1", "\xA3\xE1", "\x81\x41", "\x81\x61",
                                             "\xC3\x89", "\xC3\xA9", " "};
    // Lines of the pairs that share a fingerprint come now and then, in either case.
    std::map<std::string, std::string> entry_of_pair;
    std::vector<std::string> pair_lines;
    for (const auto& [first, second] : testing::kCollidingLines) {
      entry_of_pair[first] = entry_of_pair[second] = first;
      pair_lines.push_back(first);
      pair_lines.push_back(second);
    }
    const auto random_line = [&] {
      if (rng() % 16 == 0) return pair_lines[rng() % pair_lines.size()];
      std::string line;
      const unsigned n = rng() % 6;
      for (unsigned k = 0; k < n; ++k) line += pieces[rng() % pieces.size()];
      return line;
    };
    // The entry the set holds a folded line by: the pair's first line for both of a pair.
    const auto entry = [&](const std::string& folded) {
      const auto it = entry_of_pair.find(folded);
      return it == entry_of_pair.end() ? folded : it->second;
    };
    // A line held before, with the case of its ASCII letters swapped.
    std::vector<std::string> inserted;
    const auto held_line = [&] {
      std::string line = inserted[rng() % inserted.size()];
      for (char& c : line) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
      }
      return line;
    };
    FoldedSet set(code_page);
    std::unordered_multiset<std::string> model;
    for (int step = 0; step < 60000; ++step) {
      const std::string line = inserted.empty() || rng() % 2 ? random_line() : held_line();
      const std::string folded = entry(AnsiLowerCase(line, code_page));
      const unsigned op = rng() % 10;
      if (op < 4) {
        set.Insert(line);
        model.insert(folded);
        inserted.push_back(line);
      } else if (op < 7) {
        set.Remove(line);
        const auto it = model.find(folded);
        if (it != model.end()) model.erase(it);
      } else {
        // Distinct lines here are a few thousand at most: beyond the known pairs, a shared
        // 32-bit fingerprint would be a fault of the hash, not bad luck (one in a million per
        // lookup), and the run is fixed by its seed.
        ASSERT_EQ(set.MayContain(line), model.count(folded) > 0) << "step " << step;
      }
      ASSERT_EQ(set.size(), model.size());
      if (step == 30000) {
        set.Clear();
        model.clear();
        inserted.clear();
      }
    }
  }
}

}  // namespace
}  // namespace lindavar
