// Case folding, entry clean-up and decimal numbers over byte strings in an ANSI code page.
#include "core/AnsiText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/AnsiCaseTables.h"

namespace lindavar {
namespace {

inline bool IsAsciiUpper(unsigned char c) { return static_cast<unsigned char>(c - 'A') < 26; }

// The byte loop that every code page shares: lowers ASCII capitals up to the first byte from
// 0x80, whose position it returns (or `end`).
inline unsigned char* LowerAsciiRun(unsigned char* p, unsigned char* end) {
  for (; p != end; ++p) {
    const unsigned char c = *p;
    if (c >= 0x80) break;
    if (IsAsciiUpper(c)) *p = static_cast<unsigned char>(c + ('a' - 'A'));
  }
  return p;
}

// The lower case of `code` under the runs, or `code` itself.
std::uint32_t LowerByRuns(std::span<const CaseRun> runs, std::uint32_t code) {
  if (runs.empty() || code < runs.front().first || code > runs.back().last) return code;
  // The last run whose first code is <= code.
  auto it = std::upper_bound(runs.begin(), runs.end(), code,
                             [](std::uint32_t c, const CaseRun& run) { return c < run.first; });
  const CaseRun& run = *(it - 1);
  if (code > run.last || (code - run.first) % run.stride != 0) return code;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(code) + run.delta);
}

void LowerGbk(unsigned char* p, unsigned char* end) {
  while ((p = LowerAsciiRun(p, end)) != end) {
    if (IsLeadByte(*p, kCodePageGbk) && end - p >= 2) {
      const std::uint32_t code = static_cast<std::uint32_t>(p[0]) << 8 | p[1];
      const std::uint32_t lower = LowerByRuns(kGbkLowerRuns, code);
      p[0] = static_cast<unsigned char>(lower >> 8);
      p[1] = static_cast<unsigned char>(lower);
      p += 2;
    } else {
      ++p;  // 0x80, 0xFF or a lead byte with nothing after it
    }
  }
}

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at p (2 to 4) and its code point; 0 when the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut off).
int DecodeUtf8(const unsigned char* p, const unsigned char* end, std::uint32_t* code) {
  const unsigned char c = p[0];
  const std::ptrdiff_t left = end - p;
  if (c >= 0xC2 && c <= 0xDF) {
    if (left < 2 || !IsContinuation(p[1])) return 0;
    *code = (c & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)) return 0;
    *code = (c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
      return 0;
    }
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) return 0;
    *code = (c & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

// Writes `code` back over a sequence of `length` bytes; the tables only hold mappings that keep
// the length.
void EncodeUtf8(std::uint32_t code, int length, unsigned char* p) {
  switch (length) {
    case 2:
      p[0] = static_cast<unsigned char>(0xC0 | code >> 6);
      p[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
      break;
    case 3:
      p[0] = static_cast<unsigned char>(0xE0 | code >> 12);
      p[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      p[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
      break;
    default:
      p[0] = static_cast<unsigned char>(0xF0 | code >> 18);
      p[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
      p[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      p[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
      break;
  }
}

void LowerUtf8(unsigned char* p, unsigned char* end) {
  while ((p = LowerAsciiRun(p, end)) != end) {
    std::uint32_t code = 0;
    const int length = DecodeUtf8(p, end, &code);
    if (length == 0) {
      ++p;  // not UTF-8: left as it is
      continue;
    }
    const std::uint32_t lower = LowerByRuns(kUtf8LowerRuns, code);
    if (lower != code) EncodeUtf8(lower, length, p);
    p += length;
  }
}

}  // namespace

bool IsLeadByte(unsigned char byte, unsigned code_page) {
  return code_page == kCodePageGbk && byte >= 0x81 && byte <= 0xFE;
}

void AnsiLowerCaseInPlace(char* data, std::size_t size, unsigned code_page) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  auto* end = p + size;
  switch (code_page) {
    case kCodePageGbk:
      LowerGbk(p, end);
      break;
    case kCodePageUtf8:
      LowerUtf8(p, end);
      break;
    default:
      for (; p != end; ++p) {
        if (IsAsciiUpper(*p)) *p = static_cast<unsigned char>(*p + ('a' - 'A'));
      }
      break;
  }
}

std::string AnsiLowerCase(std::string_view text, unsigned code_page) {
  std::string result(text);
  AnsiLowerCaseInPlace(result.data(), result.size(), code_page);
  return result;
}

std::string RemoveAll(std::string_view text, std::string_view what, unsigned code_page) {
  if (what.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, what.size(), what) == 0) {
      i += what.size();
      continue;
    }
    // Copy one whole character, so that the next look for a match starts at a character.
    const std::size_t step =
        IsLeadByte(static_cast<unsigned char>(text[i]), code_page) && i + 1 < text.size() ? 2 : 1;
    result.append(text.data() + i, step);
    i += step;
  }
  return result;
}

std::string NormaliseEntry(std::string_view text, unsigned code_page) {
  return RemoveAll(RemoveAll(text, "http://", code_page), "/", code_page);
}

std::string IntToStr(long long value) {
  // The magnitude as unsigned, so that the smallest value has one too.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string(p, end);
}

std::optional<int> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulated as a magnitude; the limit allows the one extra value of the negative side.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
  return static_cast<int>(negative ? -signed_magnitude : signed_magnitude);
}

std::string InvalidIntegerMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 32);
  message += '\'';
  message += text;
  message += "' is not a valid integer value";
  return message;
}

}  // namespace lindavar
