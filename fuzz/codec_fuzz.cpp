// The hosts text codec against a plain reading of its rules: the same entries from the decoder
// and from the line list's one-pass load, writing them gives every entry followed by CR LF, and
// reading that back gives the same entries again.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/ByteBlock.h"
#include "core/HostsText.h"
#include "core/LineList.h"

namespace {

// Line ends are CR LF, a lone CR or a lone LF; a final line end adds no entry; a NUL ends the
// reading, the bytes before it on its line (if any) being the last entry.
std::vector<std::string> ReferenceDecode(std::string_view bytes, std::size_t* used) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes of a line have been seen since the last line end
  std::size_t i = 0;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(c);
    open = true;
  }
  if (open) lines.push_back(line);
  *used = i;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t used = 0;
  const std::vector<std::string> expected = ReferenceDecode(bytes, &used);

  lindavar::HostsDecodeResult result;
  const std::vector<std::string> decoded = lindavar::DecodeHostsToVector(bytes, &result);
  FUZZ_CHECK(decoded == expected);
  FUZZ_CHECK(result.bytes_used == used);
  FUZZ_CHECK(result.stopped_at_nul == (used < size));

  // The load's own pass, which keeps the bytes in place as the list's store.
  lindavar::LineList list;
  bool all_taken = false;
  const lindavar::HostsDecodeResult adopted = list.AdoptHostsText(
      lindavar::ByteBlock(bytes), std::numeric_limits<std::size_t>::max(), &all_taken);
  FUZZ_CHECK(all_taken);
  FUZZ_CHECK(adopted.bytes_used == used && adopted.stopped_at_nul == result.stopped_at_nul);
  FUZZ_CHECK(list.size() == expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) FUZZ_CHECK(list[i] == expected[i]);

  std::string written_expected;
  for (const std::string& line : expected) written_expected += line + "\r\n";
  const std::string written = lindavar::EncodeHosts(decoded);
  FUZZ_CHECK(written == written_expected);
  FUZZ_CHECK(lindavar::EncodeHosts(list) == written_expected);
  FUZZ_CHECK(lindavar::DecodeHostsToVector(written) == expected);
  return 0;
}
