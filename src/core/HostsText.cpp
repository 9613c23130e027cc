// The non-template part of the hosts text codec.
#include "core/HostsText.h"

#include <cstring>

namespace lindavar {

LineEnd FirstLineEnd(std::string_view bytes) {
  if (bytes.empty()) return LineEnd::kLf;
  // memchr for each, the CR only before the first LF: a first line of megabytes costs little.
  const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
  const std::size_t first_lf =
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data())
                    : bytes.size();
  const void* cr = std::memchr(bytes.data(), '\r', first_lf);
  if (cr == nullptr) return LineEnd::kLf;
  const char* after = static_cast<const char*>(cr) + 1;
  return after < bytes.data() + bytes.size() && *after == '\n' ? LineEnd::kCrLf : LineEnd::kLf;
}

std::vector<std::string> DecodeHostsToVector(std::string_view bytes, HostsDecodeResult* result) {
  std::vector<std::string> entries;
  const HostsDecodeResult decoded =
      DecodeHosts(bytes, [&entries](std::string_view entry) { entries.emplace_back(entry); });
  if (result != nullptr) *result = decoded;
  return entries;
}

}  // namespace lindavar
