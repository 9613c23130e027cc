// The writer's input header and its answer, shared by the program and the writer.
#include "platform/posix/HostsWriterProtocol.h"

#include <vector>

namespace lindavar::platform {

namespace {

// `count` plain decimal numbers, one space between each; nothing when the text is otherwise.
std::optional<std::vector<std::uint64_t>> NumbersOf(std::string_view text, std::size_t count) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (numbers.size() < count) {
    if (!numbers.empty()) {
      // A space is demanded before each number but the first, so leading or doubled spaces fail,
      // the latter because no digit follows the first space.
      if (at >= text.size() || text[at] != ' ') return std::nullopt;
      ++at;
    }
    const std::size_t start = at;
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      const auto digit = static_cast<std::uint64_t>(text[at] - '0');
      // Tested before multiplying, since unsigned overflow would wrap silently: at
      // 1844674407370955161 a further digit 5 gives exactly UINT64_MAX and passes, while 6 lowers
      // the bound to 1844674407370955160 and is refused.
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    const std::size_t digits = at - start;
    // One spelling per number: "0" passes, "007" and an empty field do not.
    if (digits == 0 || (digits > 1 && text[start] == '0')) return std::nullopt;
    numbers.push_back(value);
  }
  // Anything left over fails, even a newline, so the caller must strip the one that ends the
  // header.
  if (at != text.size()) return std::nullopt;
  return numbers;
}

// Both parsers pick these five by position, so a change of order here must be made there too.
// `exists` is left out; the header carries it as a flag of its own.
std::string StateNumbers(const FileState& state) {
  return std::to_string(state.volume) + " " + std::to_string(state.file) + " " +
         std::to_string(state.size) + " " + std::to_string(state.written) + " " +
         std::to_string(state.hash);
}

}  // namespace

std::string WriterInputHeader(const WriterRequest& request) {
  // Stands in when nothing is expected, so that the header has nine numbers either way.
  const FileState none;
  const FileState& state = request.expected ? *request.expected : none;
  return std::to_string(request.size) + (request.backup ? " 1" : " 0") +
         (request.expected ? " 1" : " 0") + (state.exists ? " 1 " : " 0 ") + StateNumbers(state) +
         "\n";
}

std::optional<WriterRequest> ParseWriterInputHeader(std::string_view line) {
  const auto numbers = NumbersOf(line, 9);
  // The flags must be 0 or 1, the fourth even when the third says that no state is expected and
  // the rest is dropped.
  if (!numbers || (*numbers)[1] > 1 || (*numbers)[2] > 1 || (*numbers)[3] > 1) return std::nullopt;
  WriterRequest request;
  request.size = (*numbers)[0];
  request.backup = (*numbers)[1] == 1;
  if ((*numbers)[2] == 1) {
    request.expected = FileState{(*numbers)[3] == 1, (*numbers)[4], (*numbers)[5],
                                 (*numbers)[6],      (*numbers)[7], (*numbers)[8]};
  }
  return request;
}

// Only for a file that exists: the line has no flag for it, and ParseWriterStateLine sets `exists`
// to true.
std::string WriterStateLine(const FileState& state) { return StateNumbers(state); }

std::optional<FileState> ParseWriterStateLine(std::string_view line) {
  const auto numbers = NumbersOf(line, 5);
  if (!numbers) return std::nullopt;
  return FileState{true, (*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3], (*numbers)[4]};
}

}  // namespace lindavar::platform
