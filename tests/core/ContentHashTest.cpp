// The content hash: the same for the same bytes however they are cut into pieces, and different
// for the edits another program makes to a hosts file.
#include "core/ContentHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lindavar {
namespace {

std::string Sample(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    bytes += "127.0.0.1 host" + std::to_string(i * 7919 % 100003) + ".example\r\n";
  }
  bytes.resize(size);
  return bytes;
}

TEST(ContentHashTest, PiecesOfAnySizeGiveTheHashOfTheWhole) {
  const std::string bytes = Sample(1000);
  const std::uint64_t whole = ContentHash::Of(bytes);
  for (std::size_t piece : {1u, 3u, 31u, 32u, 33u, 64u, 999u}) {
    SCOPED_TRACE(piece);
    ContentHash hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      hash.Add(std::string_view(bytes).substr(at, piece));
    }
    EXPECT_EQ(hash.Value(), whole);
  }
}

// Each of the edits that matter gives another hash: a byte changed anywhere (in a whole stripe
// or in the unfinished rest), bytes swapped, a line added or removed, a trailing byte of zero.
TEST(ContentHashTest, EveryKindOfEditChangesTheHash) {
  const std::string bytes = Sample(4096 + 17);
  std::set<std::uint64_t> hashes = {ContentHash::Of(bytes)};
  std::size_t tried = 1;
  auto expect_new = [&](const std::string& edited) {
    ++tried;
    EXPECT_TRUE(hashes.insert(ContentHash::Of(edited)).second) << "edit " << tried;
  };
  for (std::size_t at :
       {std::size_t{0}, std::size_t{8}, std::size_t{31}, std::size_t{2048}, bytes.size() - 1}) {
    std::string edited = bytes;
    edited[at] ^= 1;
    expect_new(edited);
  }
  std::string swapped = bytes;
  std::swap(swapped[0], swapped[3]);  // "1" and "."
  expect_new(swapped);
  expect_new(bytes + "0.0.0.0 ads.example\r\n");
  expect_new(bytes.substr(0, bytes.size() - 1));
  expect_new(bytes + std::string(1, '\0'));
  expect_new("");
  expect_new(std::string(1, '\0'));
}

}  // namespace
}  // namespace lindavar
