// The writer's input header, shared by the program that sends it and the writer that reads it.
#include "platform/posix/HostsWriterProtocol.h"

namespace lindavar::platform {

std::string WriterInputHeader(std::size_t content_size) {
  return std::to_string(content_size) + "\n";
}

std::optional<std::uint64_t> ParseWriterInputHeader(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxWriterHeader - 1) return std::nullopt;
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::uint64_t value = 0;  // ten digits need more than 32 bits
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace lindavar::platform
