// The search's pass, a piece of the list's block at a time: the piece is copied with each of its
// lines folded as AnsiLowerCase folds it, then a keyword between stars (the usual search) is
// looked for in the copy and each place found mapped to its line; any other pattern is matched
// against each folded line.
#include "core/LineSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/AnsiText.h"
#include "core/ZiFuChuanSouSuo.h"

namespace lindavar {
namespace {

// Lines are folded and scanned this many bytes at a time (a longer line is a piece of its own):
// small enough for the caches, large enough that the work per piece is nothing.
constexpr std::size_t kPieceBytes = std::size_t{256} * 1024;

// Lines [first, last) of the list, which lie at bytes [start, start + size) of its block.
struct Piece {
  std::size_t first;
  std::size_t last;
  std::size_t start;
  std::size_t size;
};

// The piece from line `first`: it and the lines after it that end within kPieceBytes of its
// start.
Piece PieceFrom(const LineList& lines, std::size_t first) {
  const std::size_t start = lines.offset(first);
  std::size_t last = first + 1;
  while (last < lines.size() && lines.end(last) - start <= kPieceBytes) ++last;
  return {first, last, start, lines.end(last - 1) - start};
}

// Copies n bytes lowering A to Z, eight bytes a step, as every build runs it: std::transform goes
// a byte a step wherever the compiler does not vectorise it (the Windows build, at -O2). In each
// byte, its low seven bits moved by 0x80 - 'A' and by 0x80 - 'Z' - 1 set its top bit from 'A' on
// and past 'Z' (no carry leaves a byte); a capital, with its own top bit clear, gets the case bit
// 0x20.
void CopyLoweringAscii(const char* from, std::size_t n, char* to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, from + k, 8);
    const std::uint64_t low = word & ~kHigh;
    const std::uint64_t from_a = low + kOnes * (0x80 - 'A');
    const std::uint64_t past_z = low + kOnes * (0x80 - 'Z' - 1);
    word |= (from_a & ~past_z & ~word & kHigh) >> 2;
    std::memcpy(to + k, &word, 8);
  }
  for (; k < n; ++k) to[k] = LowerAscii(from[k]);
}

// The first byte from 0x80 in `text` from `from` on, or npos.
std::size_t FindHigh(std::string_view text, std::size_t from) {
  const auto at = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

// Calls line_found(i) once for each line i of the piece that holds a place of `length` bytes
// found by find(from) (the first place at piece offset `from` or after, or npos), in order. A
// place lies in the first line that ends at or after the place's end, or in no line.
template <class Find, class LineFound>
void ForEachLineWithAPlace(const LineList& lines, const Piece& piece, std::size_t length, Find find,
                           LineFound line_found) {
  std::size_t i = piece.first;
  for (std::size_t at = find(0); at != std::string_view::npos;) {
    while (i < piece.last && lines.end(i) - piece.start < at + length) ++i;
    if (i == piece.last) return;
    const std::size_t line_start = lines.offset(i) - piece.start;
    if (line_start > at) {
      // The place runs over from the space or the line before line i, and so would any other
      // before line i's start.
      at = find(line_start);
      continue;
    }
    line_found(i);
    at = find(lines.end(i) - piece.start);  // one call per line, however many places it holds
    ++i;
  }
}

// The piece's bytes copied into `buffer`, each line folded by the code page (the bytes between
// lines only lowered as ASCII): ASCII capitals are lowered in one pass over the whole piece, and
// the lines with bytes from 0x80, where a GBK trail byte may be an ASCII capital, are copied and
// folded again alone.
std::string_view FoldPiece(const LineList& lines, const Piece& piece, unsigned code_page,
                           std::string& buffer) {
  if (buffer.size() < piece.size) buffer.resize(piece.size);
  const std::string_view bytes(lines.block() + piece.start, piece.size);
  char* const folded = buffer.data();
  CopyLoweringAscii(bytes.data(), bytes.size(), folded);
  ForEachLineWithAPlace(
      lines, piece, 1, [&](std::size_t from) { return FindHigh(bytes, from); },
      [&](std::size_t i) {
        const std::string_view line = lines[i];
        char* const at = folded + (lines.offset(i) - piece.start);
        std::copy(line.begin(), line.end(), at);
        AnsiLowerCaseInPlace(at, line.size(), code_page);
      });
  return {folded, piece.size};
}

}  // namespace

void FindMatchingLines(const LineList& lines, std::string_view folded_pattern, unsigned code_page,
                       const std::function<void(std::span<const std::size_t>)>& found_run) {
  const std::string_view pattern = folded_pattern.substr(0, folded_pattern.find('\0'));
  const PreparedPattern prepared(pattern);
  const std::string_view keyword = prepared.Needle();
  // A line holding a NUL ends there for the matcher, so holding the keyword after it is no match.
  const bool keyword_decides = prepared.NeedleIsTheWholeMatch() && !lines.has_nul_line();
  std::string buffer;            // one piece, folded; grows to the longest piece and no further
  std::vector<std::size_t> run;  // the matching lines of one piece
  for (std::size_t first = 0; first < lines.size();) {
    const Piece piece = PieceFrom(lines, first);
    const std::string_view folded = FoldPiece(lines, piece, code_page, buffer);
    if (!keyword.empty()) {
      ForEachLineWithAPlace(
          lines, piece, keyword.size(),
          [&](std::size_t from) { return folded.find(keyword, from); },
          [&](std::size_t i) {
            const std::string_view line =
                folded.substr(lines.offset(i) - piece.start, lines[i].size());
            if (keyword_decides || prepared.Matches(line)) run.push_back(i);
          });
    } else {
      for (std::size_t i = piece.first; i < piece.last; ++i) {
        if (prepared.Matches(folded.substr(lines.offset(i) - piece.start, lines[i].size()))) {
          run.push_back(i);
        }
      }
    }
    if (!run.empty()) found_run(run);
    run.clear();
    first = piece.last;
  }
}

}  // namespace lindavar
