// Tests of the line store: appending, the three ways of removing, reclaiming, and a comparison
// with a vector of strings under random operations.
#include "core/LineList.h"

#include "core/AnsiText.h"
#include "core/ByteBlock.h"
#include "core/HostsText.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace lindavar {
namespace {

std::vector<std::string> Lines(const LineList& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.size(); ++i) lines.emplace_back(list[i]);
  return lines;
}

class LineListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* line : {"zero", "one", "two", "three", "four"}) list_.Append(line);
  }
  LineList list_;
};

TEST(LineListBasicsTest, KeepsEveryByte) {
  LineList list;
  EXPECT_TRUE(list.empty());
  const std::vector<std::string> lines = {
      "127.0.0.1 www.a.example",      "",         "\xD6\xD0\xCE\xC4 \x81\x41 \xFF\x80",
      std::string("nul\0inside", 10), "cr\rlf\n", "# comment",
  };
  std::size_t bytes = 0;
  for (const std::string& line : lines) {
    list.Append(line);
    bytes += line.size();
  }
  EXPECT_FALSE(list.empty());
  EXPECT_EQ(Lines(list), lines);
  EXPECT_EQ(list.content_bytes(), bytes);
}

TEST(LineListBasicsTest, AppendsItsOwnLinesWhileGrowing) {
  const std::string line(1000, 'x');
  LineList list;
  list.Append(line);
  // Each append adds as much as a line, so the block moves under its source several times.
  for (int i = 0; i < 20; ++i) {
    list.Append(list[list.size() - 1]);
    ASSERT_EQ(list[list.size() - 1], line) << i;
  }
  list.Append("tail");
  list.Append(list[list.size() - 1]);
  list.Append(list[3]);
  EXPECT_EQ(list[list.size() - 2], "tail");
  EXPECT_EQ(list[list.size() - 1], line);
  EXPECT_EQ(list.content_bytes(), 22 * 1000u + 8u);
}

TEST_F(LineListTest, EraseFirstLastAndMiddle) {
  list_.Erase(0);
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "two", "three", "four"}));
  list_.Erase(3);
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "two", "three"}));
  list_.Erase(1);
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(list_.content_bytes(), 8u);
  list_.Append("five");
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "three", "five"}));
}

TEST_F(LineListTest, EraseOutOfRangeThrowsAndChangesNothing) {
  EXPECT_THROW(list_.Erase(5), std::out_of_range);
  EXPECT_EQ(list_.size(), 5u);
  LineList empty;
  EXPECT_THROW(empty.Erase(0), std::out_of_range);
}

TEST_F(LineListTest, EraseFlaggedKeepsTheOrderOfTheRest) {
  list_.EraseFlagged({1, 0, 1, 0, 1});
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(list_.content_bytes(), 8u);
  list_.EraseFlagged({0, 0});
  EXPECT_EQ(Lines(list_), (std::vector<std::string>{"one", "three"}));
  list_.EraseFlagged({7, 255});  // any non-zero flag
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(list_.content_bytes(), 0u);
  EXPECT_EQ(list_.stored_bytes(), 0u);
}

TEST_F(LineListTest, EraseFlaggedNeedsOneFlagPerLine) {
  EXPECT_THROW(list_.EraseFlagged({1, 1}), std::invalid_argument);
  EXPECT_THROW(list_.EraseFlagged({0, 0, 0, 0, 0, 0}), std::invalid_argument);
  EXPECT_EQ(list_.size(), 5u);
}

TEST_F(LineListTest, ClearEmptiesAndTheListStaysUsable) {
  list_.Clear();
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(list_.content_bytes(), 0u);
  list_.Append("again");
  EXPECT_EQ(Lines(list_), std::vector<std::string>{"again"});
}

TEST(LineListReclaimTest, ErasedSpaceNeverExceedsTheLiveContent) {
  LineList list;
  for (int i = 0; i < 1000; ++i) list.Append(std::string(100, static_cast<char>('a' + i % 26)));
  // Erase from the front, one at a time, so that no removal can simply cut the block short.
  for (int i = 0; i < 990; ++i) {
    list.Erase(0);
    ASSERT_LE(list.stored_bytes() - list.content_bytes(), list.content_bytes());
  }
  EXPECT_EQ(list.size(), 10u);
  EXPECT_EQ(list.content_bytes(), 1000u);
  EXPECT_LE(list.stored_bytes(), 2000u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i], std::string(100, static_cast<char>('a' + (990 + i) % 26)));
  }
  // The same after one large flagged removal.
  const std::string kept_first(list[3]);
  for (int i = 0; i < 1000; ++i) list.Append(std::string(50, 'q'));
  std::vector<std::uint8_t> flags(list.size(), 1);
  flags[3] = flags[500] = 0;
  list.EraseFlagged(flags);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{kept_first, std::string(50, 'q')}));
  EXPECT_LE(list.stored_bytes(), 2 * list.content_bytes());
}

// The block's last line gives its space back at once: what is appended next takes its place.
TEST(LineListReclaimTest, LinesAppendedAfterTheLastWasErasedReadBackWhole) {
  LineList list;
  list.Append("first");
  list.Append("second");
  list.Erase(1);
  list.Append("third");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"first", "third"}));
  list.Erase(1);
  list.Erase(0);
  EXPECT_TRUE(list.empty());
  list.Append("again");
  list.Append(list[0]);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"again", "again"}));
  EXPECT_LE(list.stored_bytes() - list.content_bytes(), list.content_bytes());
}

// A file read whole becomes the list: its lines are named by their places in the block, and
// its line ends stay there unused.
TEST(LineListAdoptTest, TakesTheLinesOfTheBlockByTheirPlaces) {
  ByteBlock block(std::string_view("127.0.0.1 one\r\n\r\n# two\r\n0.0.0.0 three"));
  LineList list;
  list.Append("left over from before");
  list.Adopt(std::move(block));
  EXPECT_TRUE(list.empty());
  list.AppendStored(0, 13);
  list.AppendStored(15, 0);
  list.AppendStored(17, 5);
  list.AppendStored(24, 13);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"127.0.0.1 one", "", "# two", "0.0.0.0 three"}));
  EXPECT_EQ(list.offset(2), 17u);
  EXPECT_EQ(list.content_bytes(), 31u);
  // Appends go after the adopted bytes.
  list.Append("0.0.0.0 four");
  list.Append(list[0]);
  EXPECT_GE(list.offset(4), 37u);
  list.Erase(1);
  list.EraseFlagged({1, 0, 0, 0, 1});
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"# two", "0.0.0.0 three", "0.0.0.0 four"}));
  EXPECT_LE(list.stored_bytes() - list.content_bytes(), list.content_bytes());
}

TEST(LineListAdoptTest, StoredLinesMustKeepTheirOrderInsideTheBlock) {
  LineList list;
  list.Adopt(ByteBlock(std::string(100, 'x')));
  list.AppendStored(10, 10);
  EXPECT_THROW(list.AppendStored(15, 1), std::invalid_argument);   // overlaps the last line
  EXPECT_THROW(list.AppendStored(5, 1), std::invalid_argument);    // before it
  EXPECT_THROW(list.AppendStored(90, 11), std::invalid_argument);  // past the block's end
  EXPECT_THROW(list.AppendStored(101, 0), std::invalid_argument);
  EXPECT_EQ(list.size(), 1u);
  list.AppendStored(20, 0);
  list.AppendStored(20, 80);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.content_bytes(), 90u);
}

// Random appends (own lines too), erasures, flagged erasures and clears against a vector.
// A hosts file's bytes become the list in one pass: the same entries as the codec cuts, in the
// block itself, with a limit on the lines and the spans growing past what the LFs foretold.
TEST(LineListAdoptTest, AdoptHostsTextTakesTheEntriesTheCodecCuts) {
  std::mt19937 rng(20261215);
  const char alphabet[] = {'a', 'Z', ' ', '\r', '\n', '#', '\xB0', '\0'};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const std::size_t length = rng() % 300;
    for (std::size_t i = 0; i < length; ++i) {
      // NUL is rare, as in a file that is not UTF-16; lone CRs are common here.
      const std::size_t pick = rng() % (round % 10 == 0 ? 8 : 7);
      bytes += alphabet[pick];
    }
    HostsDecodeResult expected_result;
    const std::vector<std::string> expected = DecodeHostsToVector(bytes, &expected_result);
    LineList list;
    list.Append("left over from before");
    bool all_taken = false;
    const HostsDecodeResult result = list.AdoptHostsText(ByteBlock(bytes), 1000, &all_taken);
    ASSERT_TRUE(all_taken);
    ASSERT_EQ(Lines(list), expected) << round;
    ASSERT_EQ(result.stopped_at_nul, expected_result.stopped_at_nul);
    ASSERT_EQ(result.bytes_used, expected_result.bytes_used);
    std::size_t content = 0;
    for (const std::string& line : expected) content += line.size();
    ASSERT_EQ(list.content_bytes(), content);
    // Later changes work on the adopted block as on any other.
    list.Append("added");
    if (list.size() > 1) list.Erase(0);
    ASSERT_EQ(list[list.size() - 1], "added");
  }

  // Ten thousand lone CRs and no LF: far more lines than the spans were reserved for.
  LineList crs;
  bool all_taken = false;
  crs.AdoptHostsText(ByteBlock(std::string(10000, '\r') + "last"), 100000, &all_taken);
  EXPECT_TRUE(all_taken);
  ASSERT_EQ(crs.size(), 10001u);
  EXPECT_EQ(crs[9999], "");
  EXPECT_EQ(crs[10000], "last");

  // A list with room for two lines keeps the first two and says it did not take them all.
  LineList limited;
  limited.AdoptHostsText(ByteBlock("a\r\nb\r\nc\r\n"), 2, &all_taken);
  EXPECT_FALSE(all_taken);
  EXPECT_EQ(Lines(limited), (std::vector<std::string>{"a", "b"}));
  limited.AdoptHostsText(ByteBlock(), 2, &all_taken);
  EXPECT_TRUE(all_taken);
  EXPECT_TRUE(limited.empty());
}

// The list knows whether a line holds a NUL, through every way of adding and removing lines.
TEST(LineListBasicsTest, KnowsWhetherALineHoldsANul) {
  using namespace std::string_literals;
  LineList list;
  list.Append("plain");
  EXPECT_FALSE(list.has_nul_line());
  list.Append("a\0b"s);
  list.Append("\0"s);
  EXPECT_TRUE(list.has_nul_line());
  list.Erase(1);
  EXPECT_TRUE(list.has_nul_line());
  list.EraseFlagged({0, 1});
  EXPECT_FALSE(list.has_nul_line());

  LineList copy;
  list.Append("x\0"s);
  copy.Append(list[0]);
  EXPECT_FALSE(copy.has_nul_line());
  copy.Append(list[1]);
  EXPECT_TRUE(copy.has_nul_line());
  copy.Clear();
  EXPECT_FALSE(copy.has_nul_line());

  // A file's lines end before a NUL; the bytes after it are no line.
  bool all_taken = false;
  copy.AdoptHostsText(ByteBlock("a\r\nb\0c"s), 10, &all_taken);
  EXPECT_FALSE(copy.has_nul_line());
  copy.Adopt(ByteBlock("ab\0d"s));
  copy.AppendStored(0, 2);
  EXPECT_FALSE(copy.has_nul_line());
  copy.AppendStored(2, 2);
  EXPECT_TRUE(copy.has_nul_line());
}

TEST(LineListModelTest, AgreesWithAVectorOfStrings) {
  std::mt19937 rng(20100516);
  LineList list;
  std::vector<std::string> model;
  const auto random_line = [&] {
    std::string line(rng() % 24, '\0');
    for (char& c : line) c = static_cast<char>(rng() % 256);
    return line;
  };
  for (int step = 0; step < 20000; ++step) {
    const unsigned op = rng() % 100;
    if (op < 55 || model.empty()) {
      const std::string line = random_line();
      list.Append(line);
      model.push_back(line);
    } else if (op < 65) {
      const std::size_t i = rng() % model.size();
      list.Append(list[i]);
      model.push_back(model[i]);
    } else if (op < 90) {
      const std::size_t i = rng() % model.size();
      list.Erase(i);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (op < 99) {
      std::vector<std::uint8_t> flags(model.size());
      const unsigned density = rng() % 4;  // none, a few, half, most
      std::vector<std::string> kept;
      for (std::size_t i = 0; i < flags.size(); ++i) {
        flags[i] = (rng() % 8) < density * 2 ? 1 : 0;
        if (flags[i] == 0) kept.push_back(model[i]);
      }
      list.EraseFlagged(flags);
      model = kept;
    } else {
      list.Clear();
      model.clear();
    }
    ASSERT_EQ(list.size(), model.size()) << "step " << step;
    std::size_t bytes = 0;
    for (const std::string& line : model) bytes += line.size();
    ASSERT_EQ(list.content_bytes(), bytes);
    ASSERT_LE(list.stored_bytes() - list.content_bytes(), list.content_bytes());
    if (step % 97 == 0) {
      ASSERT_EQ(Lines(list), model) << "step " << step;
    }
  }
  EXPECT_EQ(Lines(list), model);
}

// A save copies the lines of a file read with CR LF ends as they lie in the block, many at once:
// lines with other ends, lines added or removed since, and pieces that end anywhere must still
// give exactly the text of each line followed by CR LF.
TEST(LineListSaveTest, PiecesOfAnAdoptedFileAreItsEncodedText) {
  const std::string file =
      "# head\r\n127.0.0.1 a\r\n\r\nlf only\nlone cr\r\r\n0.0.0.0 b\r\n0.0.0.0 c\r\nlast";
  LineList list;
  bool all_taken = false;
  list.AdoptHostsText(ByteBlock(file), 100, &all_taken);
  ASSERT_TRUE(all_taken);
  for (int change = 0; change < 3; ++change) {
    if (change == 1) list.Append("0.0.0.0 added");
    if (change == 2) list.Erase(5);
    const std::string whole = EncodeHosts(list);
    for (std::size_t room = 1; room <= whole.size() + 1; ++room) {
      HostsTextPieces<LineList> pieces(list);
      ASSERT_EQ(pieces.size(), whole.size());
      std::string joined;
      std::string buffer(room, '?');
      for (std::size_t n = room; n == room;) {
        n = pieces.Next(buffer.data(), room);
        joined.append(buffer, 0, n);
      }
      ASSERT_EQ(joined, whole) << "change " << change << ", room " << room;
    }
  }
}

// The same text handed out in place: runs of stored CR LF lines as views into the block itself
// (a save writes them with no copy), everything else copied, never a short view between copies.
TEST(LineListSaveTest, PiecesInPlaceAreTheEncodedTextWithLongRunsLeftInTheBlock) {
  std::string crlf_file, mixed_file;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "0.0.0.0 host" + std::to_string(i) + ".example";
    crlf_file += line + "\r\n";
    mixed_file += line + (i % 2 == 0 ? "\r\n" : "\n");
  }
  crlf_file += "last without an end";
  struct Case {
    const char* name;
    const std::string& file;
    bool views_expected;
  };
  const Case cases[] = {{"CR LF", crlf_file, true}, {"mixed ends", mixed_file, false}};
  for (const Case& c : cases) {
    LineList list;
    bool all_taken = false;
    list.AdoptHostsText(ByteBlock(c.file), 1'000'000, &all_taken);
    ASSERT_TRUE(all_taken);
    for (int change = 0; change < 3; ++change) {
      if (change == 1) list.Append("0.0.0.0 added");
      if (change == 2) list.Erase(7);
      const std::string whole = EncodeHosts(list);
      for (const std::size_t room : {std::size_t{5}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(std::string(c.name) + ", change " + std::to_string(change) + ", room " +
                     std::to_string(room));
        HostsTextPieces<LineList> pieces(list);
        std::string joined;
        std::string buffer(room, '?');
        std::size_t views = 0;
        for (;;) {
          const std::string_view piece = pieces.NextInPlace(buffer.data(), room);
          if (piece.empty()) break;
          ASSERT_LE(piece.size(), room);
          const bool in_block = piece.data() >= list.block() &&
                                piece.data() + piece.size() <= list.block() + list.stored_bytes();
          if (in_block) {
            ++views;
            // Long, or the end of the text: a write per few lines would cost more than a copy.
            if (joined.size() + piece.size() < whole.size()) {
              ASSERT_GE(piece.size(),
                        std::min(room / 2, HostsTextPieces<LineList>::kMinPieceInPlace));
            }
          } else {
            ASSERT_EQ(piece.data(), buffer.data());
          }
          joined.append(piece);
        }
        ASSERT_EQ(joined, whole);
        // A line removed near the start breaks the run there; the copy after the break then
        // fills a whole room, so only smaller rooms find the runs behind it.
        if (change < 2 || room == 4096) {
          EXPECT_EQ(views > 0, c.views_expected && room >= 4096);
        }
      }
    }
  }
}

}  // namespace
}  // namespace lindavar
