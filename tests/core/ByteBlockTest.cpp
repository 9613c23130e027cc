// Tests of the byte block: growing without losing bytes, appending its own bytes while it moves,
// copies and moves.
#include "core/ByteBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lindavar {
namespace {

TEST(ByteBlockTest, GrowingKeepsTheBytesAndShrinkingKeepsThePrefix) {
  ByteBlock block(std::string_view("abc\0def", 7));
  EXPECT_EQ(block.view(), std::string_view("abc\0def", 7));
  std::string expected(block.view());
  // Many small steps: each keeps what was there, whatever the block's moves.
  for (int i = 0; i < 5000; ++i) {
    const std::size_t at = block.size();
    block.resize_for_overwrite(at + 3);
    block.data()[at] = static_cast<char>('a' + i % 26);
    block.data()[at + 1] = '\r';
    block.data()[at + 2] = '\n';
    expected += std::string{static_cast<char>('a' + i % 26), '\r', '\n'};
  }
  EXPECT_TRUE(block == expected);
  block.resize_for_overwrite(4);
  EXPECT_EQ(block.view(), std::string_view("abc\0", 4));
  block.shrink_to_fit();
  EXPECT_EQ(block.view(), std::string_view("abc\0", 4));
  block.clear();
  EXPECT_TRUE(block.empty());
  block.shrink_to_fit();
  EXPECT_TRUE(block.empty());
  block.append("again");
  EXPECT_EQ(block.view(), "again");
}

// A file is read into the room reserved: bytes written there count once the size takes them in.
TEST(ByteBlockTest, ReserveGivesRoomToWriteIntoAndKeepsTheBytes) {
  ByteBlock block("head ");
  block.reserve(1000);
  EXPECT_GE(block.capacity(), 1000u);
  EXPECT_EQ(block.view(), "head ");
  const std::string body(995, 'b');
  block.resize_for_overwrite(1000);
  body.copy(block.data() + 5, body.size());
  EXPECT_EQ(block.view(), "head " + body);
  block.reserve(10);  // never below the size
  EXPECT_EQ(block.view(), "head " + body);
}

TEST(ByteBlockTest, AppendsItsOwnBytesWhileItGrows) {
  ByteBlock block("0123456789");
  block.shrink_to_fit();
  for (int i = 0; i < 12; ++i) block.append(block.view());  // doubles, moving each time
  ASSERT_EQ(block.size(), std::size_t{10} << 12);
  for (std::size_t i = 0; i < block.size(); ++i) {
    ASSERT_EQ(block.data()[i], static_cast<char>('0' + i % 10)) << i;
  }
  block.append(block.view().substr(3, 4));
  EXPECT_EQ(block.view().substr(block.size() - 4), "3456");
}

TEST(ByteBlockTest, CopiesAreOwnAndMovesLeaveNothingBehind) {
  ByteBlock first("hosts");
  ByteBlock copy(first);
  copy.data()[0] = 'H';
  EXPECT_EQ(first.view(), "hosts");
  EXPECT_EQ(copy.view(), "Hosts");
  copy = first;
  EXPECT_EQ(copy.view(), "hosts");
  copy = copy;  // itself
  EXPECT_EQ(copy.view(), "hosts");

  ByteBlock moved(std::move(first));
  EXPECT_EQ(moved.view(), "hosts");
  EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  first.append("again");       // and usable
  EXPECT_EQ(first.view(), "again");
  copy = std::move(moved);
  EXPECT_EQ(copy.view(), "hosts");
}

}  // namespace
}  // namespace lindavar
