// Case folding against the code pages' own rules, taken from the C library one character at a
// time: GBK (936) through iconv's CP936 table and towlower, UTF-8 (65001) through mbrtowc and
// towlower, any other code page ASCII alone. A character is lowered only where its small letter
// has the same length in the code page; a trail byte is never read as a character of its own.
// Folding twice changes nothing more, and never changes the length.
#include <iconv.h>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/AnsiText.h"

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    FUZZ_CHECK(cd_ != reinterpret_cast<iconv_t>(-1));
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The converted bytes, or empty when the input is no valid character sequence.
  std::string Convert(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in_at = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_at = out;
    std::size_t out_left = sizeof out;
    if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return {};
    }
    return std::string(out, static_cast<std::size_t>(out_at - out));
  }

 private:
  iconv_t cd_;
};

char LowerAsciiByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Every double-byte code's lower case by the C library's rules, worked out once at start.
std::vector<std::uint16_t>& GbkLower() {
  static std::vector<std::uint16_t> table(0x10000);
  return table;
}

void MakeGbkTable() {
  Converter to_unicode("UTF-32LE", "CP936");
  Converter to_gbk("CP936", "UTF-32LE");
  std::vector<std::uint16_t>& table = GbkLower();
  for (unsigned code = 0; code < 0x10000; ++code) {
    table[code] = static_cast<std::uint16_t>(code);
    const char character[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::string unicode = to_unicode.Convert(std::string_view(character, 2));
    if (unicode.size() != 4) continue;
    char32_t u;
    std::memcpy(&u, unicode.data(), 4);
    const auto lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(u)));
    if (lower == u) continue;
    const std::string back =
        to_gbk.Convert(std::string_view(reinterpret_cast<const char*>(&lower), sizeof lower));
    if (back.size() == 2) {
      table[code] = static_cast<std::uint16_t>(static_cast<unsigned char>(back[0]) << 8 |
                                               static_cast<unsigned char>(back[1]));
    }
  }
}

std::string ReferenceGbk(std::string_view text) {
  const std::vector<std::uint16_t>& table = GbkLower();
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
      const std::uint16_t lower = table[c << 8 | static_cast<unsigned char>(text[i + 1])];
      out.push_back(static_cast<char>(lower >> 8));
      out.push_back(static_cast<char>(lower & 0xFF));
      i += 2;
    } else {
      out.push_back(LowerAsciiByte(text[i]));
      ++i;
    }
  }
  return out;
}

std::string ReferenceUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::mbstate_t state{};
    wchar_t w = 0;
    const std::size_t n = std::mbrtowc(&w, text.data() + i, text.size() - i, &state);
    if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) ||
        n == 1) {
      out.push_back(LowerAsciiByte(text[i]));  // ASCII, a NUL, or no character at all
      ++i;
      continue;
    }
    std::string character(text.substr(i, n));
    const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(w)));
    if (lower != w) {
      char back[MB_LEN_MAX];
      std::mbstate_t out_state{};
      const std::size_t m = std::wcrtomb(back, lower, &out_state);
      if (m == n) character.assign(back, m);
    }
    out += character;
    i += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_CHECK(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr);
  MakeGbkTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  struct {
    unsigned code_page;
    std::string expected;
  } const cases[] = {
      {lindavar::kCodePageGbk, ReferenceGbk(text)},
      {lindavar::kCodePageUtf8, ReferenceUtf8(text)},
      {1252,
       [&] {
         std::string ascii(text);
         for (char& c : ascii) c = LowerAsciiByte(c);
         return ascii;
       }()},
  };
  for (const auto& c : cases) {
    const std::string lowered = lindavar::AnsiLowerCase(text, c.code_page);
    FUZZ_CHECK(lowered == c.expected);
    FUZZ_CHECK(lindavar::AnsiLowerCase(lowered, c.code_page) == lowered);
    std::string in_place(text);
    lindavar::AnsiLowerCaseInPlace(in_place.data(), in_place.size(), c.code_page);
    FUZZ_CHECK(in_place == lowered);
  }
  return 0;
}
