// The hosts file's bytes as a list of entries, and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar {

struct HostsDecodeResult {
  // True when a NUL byte ended the reading: the bytes from it on were not taken in.
  bool stopped_at_nul = false;
  // Bytes of the input that the entries account for (the offset of the NUL, or the whole size).
  std::size_t bytes_used = 0;
};

// Cuts the bytes into lines at CR LF, lone CR and lone LF and calls add(std::string_view) once
// for each entry in file order. A final line end adds no entry; an empty text gives none. At a
// NUL byte the reading stops: the bytes before it on its line, if any, become the last entry.
template <class Add>
HostsDecodeResult DecodeHosts(std::string_view bytes, Add&& add);

// Convenience form for tests and small files.
std::vector<std::string> DecodeHostsToVector(std::string_view bytes,
                                             HostsDecodeResult* result = nullptr);

// The line end written after every entry: CR LF, the Windows hosts file's, or LF.
enum class LineEnd { kCrLf, kLf };

// The bytes of a line end.
constexpr std::string_view LineEndBytes(LineEnd end) {
  return end == LineEnd::kCrLf ? "\r\n" : "\n";
}

// The line end that ends the first line of `bytes`: CR LF, or LF for a lone LF and a lone CR
// alike; LF for a text with no line end (empty, or one line without an end).
LineEnd FirstLineEnd(std::string_view bytes);

// Every entry followed by `end`, in one piece. `lines` is any container with size() and an
// operator[] whose result converts to std::string_view.
template <class Lines>
std::string EncodeHosts(const Lines& lines, LineEnd end = LineEnd::kCrLf);

// The bytes EncodeHosts gives, written piece by piece into buffers of any size: a big list is
// saved without its whole text held a second time. `lines` must outlive it and not change.
template <class Lines>
class HostsTextPieces {
 public:
  explicit HostsTextPieces(const Lines& lines, LineEnd end = LineEnd::kCrLf);
  std::size_t size() const { return size_; }  // the bytes in all
  // Writes the next bytes to `to`, at most `room` of them; returns how many (fewer than `room`
  // only at the end).
  std::size_t Next(char* to, std::size_t room);
  // The next bytes as Next gives them, but where they lie in the list's block already (lines
  // followed there by the line end written) a view of them in place, with nothing copied; otherwise
  // copied to `to` as Next does. The view is valid while the list does not change. A view is at
  // least this long, or half of `room`, or the rest of the text.
  std::string_view NextInPlace(char* to, std::size_t room);
  static constexpr std::size_t kMinPieceInPlace = 64 * 1024;
  void Rewind() { line_ = 0, at_ = 0; }

 private:
  const Lines& lines_;
  std::string_view end_;  // the line end's bytes
  std::size_t size_ = 0;
  std::size_t line_ = 0;  // the line being written
  std::size_t at_ = 0;    // bytes of it (its line end included) already written
};

}  // namespace lindavar

#include "HostsText.inl"
