// The non-template part of the hosts text codec.
#include "core/HostsText.h"

namespace lindavar {

std::vector<std::string> DecodeHostsToVector(std::string_view bytes, HostsDecodeResult* result) {
  std::vector<std::string> entries;
  const HostsDecodeResult decoded =
      DecodeHosts(bytes, [&entries](std::string_view entry) { entries.emplace_back(entry); });
  if (result != nullptr) *result = decoded;
  return entries;
}

}  // namespace lindavar
