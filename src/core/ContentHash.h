// A hash of a file's bytes, taken piece by piece as they are read or written, so that a file
// another program touched can be told from one it changed without keeping its bytes. Eight
// lanes of add-rotate-multiply steps, one word each per stripe of 64 bytes, so that it keeps up
// with a save's writes; made for telling edits apart, not to withstand a collision made on
// purpose.
#pragma once

#include <cstdint>
#include <string_view>

namespace lindavar {

class ContentHash {
 public:
  // The next bytes of the content; the pieces may be of any size.
  void Add(std::string_view bytes);
  // The hash of every byte added so far.
  std::uint64_t Value() const;

  // The hash of `bytes` alone.
  static std::uint64_t Of(std::string_view bytes) {
    ContentHash hash;
    hash.Add(bytes);
    return hash.Value();
  }

 private:
  static constexpr std::size_t kLanes = 8;
  static constexpr std::size_t kStripe = 8 * kLanes;
  void Mix(const char* stripes, std::size_t count);

  std::uint64_t lanes_[kLanes] = {
      0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL, 0x082EFA98EC4E6C89ULL,
      0x452821E638D01377ULL, 0xBE5466CF34E90C6CULL, 0xC0AC29B7C97C50DDULL, 0x3F84D5B5B5470917ULL};
  std::uint64_t total_ = 0;
  char pending_[kStripe] = {};  // the start of a stripe that a piece left unfinished
  std::size_t pending_size_ = 0;
};

}  // namespace lindavar
