// Byte strings in an ANSI code page: case folding, the clean-up of a typed entry, decimal numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lindavar {

inline constexpr unsigned kCodePageGbk = 936;
inline constexpr unsigned kCodePageUtf8 = 65001;

// ASCII letters and capitals, as every code page has them (where a byte is no trail byte).
inline bool IsAsciiLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
inline char LowerAscii(char c) {
  return static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
}
// True when no byte of the text is 0x80 or above.
inline bool IsAscii(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Lower-cases in place without changing the length. 936: ASCII and the double-byte capitals
// that Windows lower-cases in GBK (full-width Latin, Greek, Cyrillic...), never touching a trail
// byte; 65001: ASCII and every Unicode capital whose small letter has the same encoded length;
// any other code page: ASCII A to Z.
void AnsiLowerCaseInPlace(char* data, std::size_t size, unsigned code_page);
std::string AnsiLowerCase(std::string_view text, unsigned code_page);

// True when `byte` starts a double-byte character in the code page (only 936 has them here:
// 0x81 to 0xFE). A lead byte takes the byte after it as its trail byte, whatever that byte is;
// a lead byte at the very end stands alone.
bool IsLeadByte(unsigned char byte, unsigned code_page);

// Removes every occurrence of `what` in one left-to-right pass; occurrences do not overlap,
// joined text is not searched again, and in a double-byte code page a trail byte never starts
// a match.
std::string RemoveAll(std::string_view text, std::string_view what, unsigned code_page);

// The clean-up of a typed entry: every "http://", then every "/".
std::string NormaliseEntry(std::string_view text, unsigned code_page);

// Decimal text, no sign for non-negative values, no separators, no leading zeros.
std::string IntToStr(long long value);

// Parses a 32-bit decimal integer: leading spaces, an optional '+' or '-', then one or more
// decimal digits and nothing after them (no hexadecimal forms); nullopt when the text is not
// one or is out of range. The message for the failure is InvalidIntegerMessage(text).
std::optional<int> TryStrToInt(std::string_view text);
std::string InvalidIntegerMessage(std::string_view text);  // "'%s' is not a valid integer value"

}  // namespace lindavar
