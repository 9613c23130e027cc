// Bytes of a save from a source: the whole-bytes source, and the gathering of a source for a
// save that takes its bytes whole.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace lindavar::platform {

std::size_t ViewSource::Read(std::size_t offset, char* to, std::size_t room) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min(room, bytes_.size() - offset);
  std::memcpy(to, bytes_.data() + offset, n);
  return n;
}

std::string_view ViewSource::Piece(std::size_t offset, char* to, std::size_t room) {
  (void)to;
  if (offset >= bytes_.size()) return {};
  return bytes_.substr(offset, room);
}

std::string BytesOf(SaveSource& source) {
  std::string bytes(source.size(), '\0');
  bytes.resize(source.Read(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace lindavar::platform
