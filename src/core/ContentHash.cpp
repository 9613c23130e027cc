// The content hash: whole stripes mixed into the lanes as they come, the rest at the end.
#include "core/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace lindavar {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);  // in the machine's order: its hashes stay on it
  return word;
}

std::uint64_t Avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace

void ContentHash::Mix(const char* stripes, std::size_t count) {
  // The lanes in locals: the bytes, read as char, might otherwise be the lanes themselves.
  std::uint64_t lanes[kLanes];
  std::copy(std::begin(lanes_), std::end(lanes_), lanes);
  for (const char* stripe = stripes; stripe != stripes + count * kStripe; stripe += kStripe) {
    for (std::size_t i = 0; i < kLanes; ++i) {
      lanes[i] = std::rotl(lanes[i] + Load(stripe + 8 * i), 31) * kPrime1;
    }
  }
  std::copy(std::begin(lanes), std::end(lanes), lanes_);
}

void ContentHash::Add(std::string_view bytes) {
  total_ += bytes.size();
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  if (pending_size_ > 0) {
    const std::size_t take = std::min(n, kStripe - pending_size_);
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    n -= take;
    if (pending_size_ < kStripe) return;
    Mix(pending_, 1);
    pending_size_ = 0;
  }
  const std::size_t whole = n / kStripe;
  Mix(p, whole);
  p += whole * kStripe;
  n -= whole * kStripe;
  std::memcpy(pending_, p, n);
  pending_size_ = n;
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t h = total_ * kPrime1;
  for (std::uint64_t lane : lanes_) h = std::rotl(h ^ Avalanche(lane), 27) * kPrime1 + kPrime3;
  for (std::size_t i = 0; i < pending_size_; ++i) {
    h = std::rotl(h ^ (static_cast<unsigned char>(pending_[i]) * kPrime3), 11) * kPrime1;
  }
  return Avalanche(h);
}

}  // namespace lindavar
