// Bytes of a save from a source: the whole-bytes source, the one walk over a source's pieces,
// and the gathering of a source for a save that takes its bytes whole.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace lindavar::platform {

std::string_view ViewSource::Piece(std::size_t offset, char* /*to*/, std::size_t room) {
  if (offset >= bytes_.size()) return {};
  return bytes_.substr(offset, room);
}

bool ForEachPiece(SaveSource& source, const std::function<bool(std::string_view)>& write) {
  const std::size_t total = source.size();
  // The room for pieces the source cannot give in place.
  const std::unique_ptr<char[]> buffer(new char[std::min(total, kFileChunk) + 1]);
  for (std::size_t done = 0; done < total;) {
    const std::string_view piece =
        source.Piece(done, buffer.get(), std::min(total - done, kFileChunk));
    if (piece.empty() || !write(piece)) return false;
    done += piece.size();
  }
  return true;
}

std::string BytesOf(SaveSource& source) {
  std::string bytes;
  bytes.reserve(source.size());
  ForEachPiece(source, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  return bytes;
}

}  // namespace lindavar::platform
