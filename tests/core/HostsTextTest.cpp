// The hosts text codec: bytes of the file to entries and back.
#include "core/HostsText.h"

#include <gtest/gtest.h>

#include "core/ByteBlock.h"
#include "core/LineList.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lindavar {
namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;  // NUL bytes inside literals

struct DecodeCase {
  const char* name;
  std::string bytes;
  Entries entries;
  std::string saved;  // what writing the entries back gives
};

const DecodeCase kDecodeCases[] = {
    {"empty file", "", {}, ""},
    {"one line without line end", "a", {"a"}, "a\r\n"},
    {"crlf lines", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
    {"lf lines load like crlf", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
    {"last line without line end", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
    {"lone cr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
    {"lf cr is two line ends", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"cr then crlf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"only crlf", "\r\n", {""}, "\r\n"},
    {"only lf", "\n", {""}, "\r\n"},
    {"only cr", "\r", {""}, "\r\n"},
    {"two final line ends", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
    {"empty lines in between", "a\r\n\r\n\nb", {"a", "", "", "b"}, "a\r\n\r\n\r\nb\r\n"},
    {"final cr", "a\r", {"a"}, "a\r\n"},
    {"utf-8 byte-order mark",
     "\xEF\xBB\xBF# hosts\r\n",
     {"\xEF\xBB\xBF# hosts"},
     "\xEF\xBB\xBF# hosts\r\n"},
    {"tabs and spaces kept",
     " \t127.0.0.1\tlocalhost  \r\n\t\n",
     {" \t127.0.0.1\tlocalhost  ", "\t"},
     " \t127.0.0.1\tlocalhost  \r\n\t\r\n"},
    {"bytes 128 to 255 kept", "\x80\xD6\xD0\xFF\r\n", {"\x80\xD6\xD0\xFF"}, "\x80\xD6\xD0\xFF\r\n"},
    {"control bytes other than cr and lf kept",
     "\x01\x1A\x7F",
     {"\x01\x1A\x7F"},
     "\x01\x1A\x7F\r\n"},
};

TEST(DecodeHostsTest, CutsLinesAndWritesThemBack) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    HostsDecodeResult result;
    result.stopped_at_nul = true;  // must be overwritten
    const Entries entries = DecodeHostsToVector(c.bytes, &result);
    EXPECT_EQ(entries, c.entries);
    EXPECT_FALSE(result.stopped_at_nul);
    EXPECT_EQ(result.bytes_used, c.bytes.size());
    EXPECT_EQ(EncodeHosts(entries), c.saved);
  }
}

struct NulCase {
  const char* name;
  std::string bytes;
  Entries entries;
  std::size_t bytes_used;
};

const NulCase kNulCases[] = {
    {"nul in the middle of a line", "a\r\nbc\0d\r\ne\r\n"s, {"a", "bc"}, 5},
    {"nul at the start of a line", "a\r\n\0b\r\n"s, {"a"}, 3},
    {"nul as first byte", "\0a\r\n"s, {}, 0},
    {"nul as only byte", "\0"s, {}, 0},
    {"nul as last byte after a line end", "a\r\n\0"s, {"a"}, 3},
    {"nul right after a cr", "a\r\0\nb"s, {"a"}, 2},
    {"nul after an empty line", "a\n\n\0"s, {"a", ""}, 3},
    {"only the first nul counts", "ab\0c\0d"s, {"ab"}, 2},
};

TEST(DecodeHostsTest, StopsAtTheFirstNulAndSaysWhere) {
  for (const NulCase& c : kNulCases) {
    SCOPED_TRACE(c.name);
    HostsDecodeResult result;
    EXPECT_EQ(DecodeHostsToVector(c.bytes, &result), c.entries);
    EXPECT_TRUE(result.stopped_at_nul);
    EXPECT_EQ(result.bytes_used, c.bytes_used);
    EXPECT_EQ(c.bytes[result.bytes_used], '\0');
  }
}

TEST(DecodeHostsTest, HandsEachEntryToTheCallbackInOrder) {
  std::vector<std::string> seen;
  const std::string bytes = "one\r\n\r\nthree";
  const HostsDecodeResult result =
      DecodeHosts(bytes, [&seen](std::string_view entry) { seen.emplace_back(entry); });
  EXPECT_EQ(seen, (Entries{"one", "", "three"}));
  EXPECT_EQ(result.bytes_used, bytes.size());
}

TEST(DecodeHostsTest, ErrorOfTheCallbackEndsTheReading) {
  int calls = 0;
  EXPECT_THROW(DecodeHosts("a\nb\nc\n",
                           [&calls](std::string_view) {
                             if (++calls == 2) throw std::runtime_error("list full");
                           }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
}

TEST(DecodeHostsTest, ReadsANullViewAsAnEmptyFile) {
  HostsDecodeResult result;
  EXPECT_TRUE(DecodeHostsToVector(std::string_view(), &result).empty());
  EXPECT_FALSE(result.stopped_at_nul);
  EXPECT_EQ(result.bytes_used, 0u);
}

// A byte-at-a-time reading of the same rules, to hold the scanning code against.
Entries DecodeSlowly(std::string_view bytes, std::size_t* used) {
  Entries entries;
  std::string line;
  bool open = false;  // a line has begun that no line end has closed yet
  std::size_t i = 0;
  for (; i < bytes.size() && bytes[i] != '\0'; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      entries.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) entries.push_back(line);
  *used = i;
  return entries;
}

TEST(DecodeHostsTest, AgreesWithAByteByByteReadingOnRandomFiles) {
  std::mt19937 random(20240601);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\t', ' ', '\xFF', '\0'};
  for (int round = 0; round < 20000; ++round) {
    // Short files dense with line ends, and longer ones whose lines outgrow a 16-byte scan.
    // Some span several 64-byte blocks, so that line ends and NULs fall at the blocks' edges.
    const bool long_lines = round % 3 == 0;
    const std::size_t most = round % 5 == 0 ? 400 : long_lines ? 120 : 24;
    std::string bytes(random() % most, ' ');
    // Most files hold no NUL; the rest put one somewhere.
    const std::size_t letters = round % 4 == 0 ? sizeof alphabet : sizeof alphabet - 1;
    for (char& c : bytes) {
      c = long_lines && random() % 16 != 0 ? 'a' : alphabet[random() % letters];
    }
    SCOPED_TRACE(testing::PrintToString(bytes));

    std::size_t used = 0;
    const Entries expected = DecodeSlowly(bytes, &used);
    HostsDecodeResult result;
    const Entries entries = DecodeHostsToVector(bytes, &result);
    ASSERT_EQ(entries, expected);
    ASSERT_EQ(result.bytes_used, used);
    ASSERT_EQ(result.stopped_at_nul, used < bytes.size());
    // Written again, a file comes back read the same.
    ASSERT_EQ(DecodeHostsToVector(EncodeHosts(entries)), entries);
  }
}

// Cut as the pieces of a file arrive (each piece's bytes copied to a new place, as a reader's
// block may move when it grows), a text gives the entries, the NUL and the bytes used that
// DecodeHosts gives it whole, wherever the pieces end: inside a CR LF, right after a CR, at a
// 64-byte edge, at or after a NUL.
TEST(EncodeHostsTest, PutsCrLfAfterEveryEntry) {
  EXPECT_EQ(EncodeHosts(Entries{}), "");
  EXPECT_EQ(EncodeHosts(Entries{""}), "\r\n");
  EXPECT_EQ(EncodeHosts(Entries{"", ""}), "\r\n\r\n");
  EXPECT_EQ(EncodeHosts(Entries{"127.0.0.1 a.example", "# note", ""}),
            "127.0.0.1 a.example\r\n# note\r\n\r\n");
  EXPECT_EQ(EncodeHosts(std::vector<std::string_view>{"\xD6\xD0", " x "}), "\xD6\xD0\r\n x \r\n");
}

TEST(EncodeHostsTest, ReadsBackTheEntriesItWasGiven) {
  std::mt19937 random(7);
  const char alphabet[] = {'a', ' ', '\t', '#', '\x80', '\xEF'};
  for (int round = 0; round < 2000; ++round) {
    Entries entries(random() % 6);
    for (std::string& entry : entries) {
      entry.resize(random() % 5);
      for (char& c : entry) c = alphabet[random() % sizeof alphabet];
    }
    // An empty last entry is kept too: its CR LF is followed by nothing.
    EXPECT_EQ(DecodeHostsToVector(EncodeHosts(entries)), entries);
  }
}

TEST(FirstLineEndTest, IsTheEndOfTheFirstLineAndLfWhereNoLineEnds) {
  struct Case {
    const char* bytes;
    LineEnd end;
  };
  const Case cases[] = {
      {"a\r\nb\n", LineEnd::kCrLf},
      {"a\nb\r\n", LineEnd::kLf},
      {"a\rb\r\n", LineEnd::kLf},
      {"\r\n", LineEnd::kCrLf},
      {"\n\r\n", LineEnd::kLf},
      {"a\r", LineEnd::kLf},
      {"\r", LineEnd::kLf},
      {"a", LineEnd::kLf},
      {"", LineEnd::kLf},
      {"a\r\r\n", LineEnd::kLf},
      {"a b\tc\r\n", LineEnd::kCrLf},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstLineEnd(c.bytes), c.end) << c.bytes;
  // Far into a long first line.
  EXPECT_EQ(FirstLineEnd(std::string(1 << 20, 'x') + "\r\ny\n"), LineEnd::kCrLf);
  EXPECT_EQ(FirstLineEnd(std::string(1 << 20, 'x') + "\ny\r\n"), LineEnd::kLf);
}

TEST(EncodeHostsTest, PutsTheLineEndItIsGivenAfterEveryEntry) {
  EXPECT_EQ(EncodeHosts(Entries{}, LineEnd::kLf), "");
  EXPECT_EQ(EncodeHosts(Entries{"", "a", " b "}, LineEnd::kLf), "\na\n b \n");
  EXPECT_EQ(EncodeHosts(Entries{"", "a"}, LineEnd::kCrLf), "\r\na\r\n");
}

// A save writes the text through a buffer of its own size: pieces of any size, a line cut
// anywhere (between its CR and LF too), give the very bytes of EncodeHosts, for either line end.
TEST(HostsTextPiecesTest, PiecesOfAnySizeMakeTheWholeText) {
  const Entries entries = {"127.0.0.1 a.example", "", "# note",
                           std::string(70, 'x'),  "", "\xD6\xD0"};
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string whole = EncodeHosts(entries, end);
    for (const std::size_t room :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{21},
          std::size_t{64}, whole.size(), whole.size() + 5}) {
      HostsTextPieces<Entries> pieces(entries, end);
      ASSERT_EQ(pieces.size(), whole.size());
      std::string joined;
      std::string buffer(room, '?');
      for (;;) {
        const std::size_t n = pieces.Next(buffer.data(), room);
        joined.append(buffer, 0, n);
        if (n < room) break;
      }
      EXPECT_EQ(joined, whole) << "room " << room;
      EXPECT_EQ(pieces.Next(buffer.data(), room), 0u) << "room " << room;
      // A save that starts again (a write in place after a failed rename) gets the same bytes.
      pieces.Rewind();
      std::string again(whole.size() + 1, '?');
      EXPECT_EQ(pieces.Next(again.data(), again.size()), whole.size());
      EXPECT_EQ(again.substr(0, whole.size()), whole);
    }
  }
  const Entries no_entries;
  HostsTextPieces<Entries> none(no_entries);
  char one = '?';
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.Next(&one, 1), 0u);
}

// A list whose operator[] hands out its items by value, as a string list class may.
class ByValueList {
 public:
  explicit ByValueList(Entries items) : items_(std::move(items)) {}
  int size() const { return static_cast<int>(items_.size()); }
  std::string operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

 private:
  Entries items_;
};

TEST(EncodeHostsTest, TakesAListThatReturnsItemsByValue) {
  // Long items, so that a view of a destroyed temporary would not survive in the small buffer.
  const std::string long_item(100, 'x');
  EXPECT_EQ(EncodeHosts(ByValueList({long_item, "b"})), long_item + "\r\nb\r\n");
}

// A file read with LF ends and saved with LF lies in the block as it is written: long runs of
// its lines come out as views in place. Saved with CR LF (or a CR LF file saved with LF), every
// byte is copied, and either way the text is each line followed by the line end asked for.
TEST(HostsTextPiecesTest, AFileSavedWithItsOwnLineEndIsWrittenFromWhereItLies) {
  std::string lf_file, crlf_file;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "0.0.0.0 host" + std::to_string(i) + ".example";
    lf_file += line + "\n";
    crlf_file += line + "\r\n";
  }
  struct Case {
    const char* what;
    const std::string& file;
    LineEnd end;
    bool views_expected;
  };
  const Case cases[] = {{"LF as LF", lf_file, LineEnd::kLf, true},
                        {"LF as CR LF", lf_file, LineEnd::kCrLf, false},
                        {"CR LF as LF", crlf_file, LineEnd::kLf, false},
                        {"CR LF as CR LF", crlf_file, LineEnd::kCrLf, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineList list;
    bool all_taken = false;
    list.AdoptHostsText(ByteBlock(c.file), 1'000'000, &all_taken);
    ASSERT_TRUE(all_taken);
    list.Append("0.0.0.0 added");
    const std::string whole = EncodeHosts(list, c.end);
    HostsTextPieces<LineList> pieces(list, c.end);
    ASSERT_EQ(pieces.size(), whole.size());
    std::string joined;
    std::string buffer(std::size_t{1} << 20, '?');
    std::size_t views = 0;
    for (std::string_view piece;
         !(piece = pieces.NextInPlace(buffer.data(), buffer.size())).empty();) {
      if (piece.data() != buffer.data()) ++views;
      joined.append(piece);
    }
    EXPECT_TRUE(joined == whole);
    EXPECT_EQ(views > 0, c.views_expected) << views << " views";
  }
}

}  // namespace
}  // namespace lindavar
