// The clean-up of a typed entry against a plain reading of its rules: one left-to-right pass
// removing every "http://", then one removing every "/", matches starting only where a character
// starts (in GBK a trail byte never does), joined text not searched again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/AnsiText.h"

namespace {

std::string ReferenceRemoveAll(std::string_view text, std::string_view what, bool double_byte) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, what.size()) == what) {
      i += what.size();
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = double_byte && c >= 0x81 && c <= 0xFE && i + 1 < text.size() ? 2 : 1;
    out += text.substr(i, length);
    i += length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const unsigned code_page : {lindavar::kCodePageGbk, lindavar::kCodePageUtf8}) {
    const bool double_byte = code_page == lindavar::kCodePageGbk;
    const std::string expected =
        ReferenceRemoveAll(ReferenceRemoveAll(text, "http://", double_byte), "/", double_byte);
    const std::string normalised = lindavar::NormaliseEntry(text, code_page);
    FUZZ_CHECK(normalised == expected);
    FUZZ_CHECK(lindavar::RemoveAll(text, "/", code_page) ==
               ReferenceRemoveAll(text, "/", double_byte));
    // Nothing is added, and the clean-up of a clean entry changes nothing.
    FUZZ_CHECK(normalised.size() <= text.size());
    FUZZ_CHECK(lindavar::NormaliseEntry(normalised, code_page) == normalised);
  }
  return 0;
}
