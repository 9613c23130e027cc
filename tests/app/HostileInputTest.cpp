// Inputs no user means to give, each tried once through the form: each gets a clear result, no
// crash and no hang, and the hosts file keeps every byte it had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormDriver.h"
#include "core/AnsiText.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HostileInputTest : public FormTest {
 protected:
  void Search(const std::string& keyword) {
    Type(form().EditSearch, keyword);
    Press(form().ButtonSearch);
  }
  void Add(const std::string& text) {
    Type(form().hostsData, text);
    Press(form().ButtonSeQingWangZhiTianJia);
  }
};

// An empty file, then an entry that the clean-up empties: the list holds one empty line and no
// store at all, which the search must take as it is.
TEST_F(HostileInputTest, ASearchOfAnEmptyEntryInAnEmptyFileFindsNothing) {
  StartWithFile("");
  Add("http://");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "\r\n");
  for (const char* keyword : {"http", "h", "?", "*"}) {
    Search(keyword);
    EXPECT_THAT(Rows(), IsEmpty()) << keyword;
  }
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(HostileInputTest, ATenMegabyteLineIsOneEntryFoundAndSavedWhole) {
  std::string line = "0.0.0.0 ";
  while (line.size() < 10'000'000) line += "abcdefghij";
  line += "tail";
  StartWithFile(line + "\r\n");
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Panel(), LoadText(1));
  Search("JTAIL");  // its last bytes, letter case aside
  EXPECT_THAT(Numbers(), ElementsAre("0"));
  Search("a*j*t?il");
  EXPECT_THAT(Numbers(), ElementsAre("0"));
  Search("z");
  EXPECT_THAT(Rows(), IsEmpty());
  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(FileBytes() == line + "\r\n127.0.0.1 a.com\r\n");
}

TEST_F(HostileInputTest, AKeywordOfAHundredThousandBytesFindsTheEntryThatHoldsIt) {
  std::string keyword;
  for (int i = 0; keyword.size() < 100'000; ++i) keyword += "k" + std::to_string(i) + ".";
  keyword.resize(100'000);
  const std::string holder = "0.0.0.0 x" + keyword + "y";
  StartWithFile("127.0.0.1 localhost\r\n" + holder + "\r\n# " + keyword.substr(1) + "\r\n");
  Search(keyword);
  EXPECT_THAT(Numbers(), ElementsAre("1"));
  Search(std::string(100'000, 'z'));
  EXPECT_THAT(Rows(), IsEmpty());
  Search(std::string(50'000, '?') + std::string(50'000, '*'));
  EXPECT_THAT(Numbers(), ElementsAre("1", "2"));  // the two entries longer than 50,000 bytes
  EXPECT_THAT(Boxes(), IsEmpty());
}

// A functional test (the time is measured in bench/run as stars_50000).
TEST_F(HostileInputTest, FiftyThousandStarsOnAMillionLinesFindEveryEntryThatIsNotEmpty) {
  std::string bytes;
  bytes.reserve(30'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    bytes += i % 1000 == 999 ? "" : "0.0.0.0 host" + std::to_string(i) + ".example";
    bytes += "\r\n";
  }
  StartWithFile(bytes);
  Search(std::string(50'000, '*'));
  const std::vector<std::string> numbers = Numbers();
  ASSERT_EQ(numbers.size(), 999'000u);
  EXPECT_EQ(numbers[0], "0");
  EXPECT_EQ(numbers[998], "998");
  EXPECT_EQ(numbers[999], "1000");  // the empty entry 999 is never found
  EXPECT_EQ(numbers.back(), "999998");
  // Stars around a keyword find the same entries as the keyword alone.
  Search(std::string(25'000, '*') + "host12345." + std::string(25'000, '*'));
  EXPECT_THAT(Numbers(), ElementsAre("12345"));
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(HostileInputTest, AFileOfOnlyCarriageReturnsIsThatManyEmptyEntries) {
  const std::string crs(100'000, '\r');
  StartWithFile(crs);
  EXPECT_EQ(Entries().size(), 100'000u);
  EXPECT_EQ(Panel(), LoadText(100'000));
  Search("*");
  EXPECT_THAT(Rows(), IsEmpty());            // an empty entry is never found
  Press(form().ButtonSeQingWangZhiShanChu);  // nothing selected: saved as it stands
  EXPECT_THAT(Boxes(), IsEmpty());
  std::string saved;
  for (int i = 0; i < 100'000; ++i) saved += "\r\n";
  EXPECT_TRUE(FileBytes() == saved);
}

// Bytes that form no character of GBK (a lead byte at a line's end, 0x80, 0xFF, a lead byte
// before a control character) and stray UTF-8: kept byte for byte, found by '?', saved back.
TEST_F(HostileInputTest, InvalidMultiByteSequencesAreKeptByteForByte) {
  const std::vector<std::string> lines = {
      "127.0.0.1 a\x81", "\x80\xFF",         "\x81\x7F", "\xFE\xFF\xFE", "\xC3(",
      "\xED\xA0\x80",    "\xF8\x88\x80\x80", "A\x81",    "\x81",
  };
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  StartWithFile(bytes);
  EXPECT_EQ(Entries(), lines);
  Search("?");
  EXPECT_EQ(Numbers().size(), lines.size());
  Search("a");  // A to Z fold in every code page; the lead byte before "a" of line 7 is kept
  EXPECT_EQ(Rows().front(), lines[0]);
  Add("\x81");  // the same bytes as entry 8
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
  Press(form().ButtonSeQingWangZhiShanChu);
  std::string saved;
  for (const std::string& line : lines) saved += line + "\r\n";
  EXPECT_TRUE(FileBytes() == saved);
}

TEST_F(HostileInputTest, AFileOfFiveMillionLinesLoadsAndSavesWhole) {
  std::string bytes;
  bytes.reserve(60'000'000);
  for (int i = 0; i < 5'000'000; ++i) bytes += "0.0.0.0 a\r\n";
  bytes += "0.0.0.0 last";  // no line end after the last line
  StartWithFile(bytes);
  EXPECT_EQ(Panel(), LoadText(5'000'001));
  Add("0.0.0.0 A");  // the duplicate test over five million entries
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
  Add("127.0.0.1 b.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Panel(), CountText(5'000'002));
  EXPECT_TRUE(FileBytes() == bytes + "\r\n127.0.0.1 b.com\r\n");
}

}  // namespace
}  // namespace lindavar::apptest
