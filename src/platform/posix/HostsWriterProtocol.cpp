// The writer's input header and its answer, shared by the program and the writer.
#include "platform/posix/HostsWriterProtocol.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace lindavar::platform {

namespace {

// `count` plain decimal numbers, one space between each; nothing when the text is otherwise.
std::optional<std::vector<std::uint64_t>> NumbersOf(std::string_view text, std::size_t count) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (numbers.size() < count) {
    // Every number but the first must follow exactly one space; a leading or doubled space leaves
    // the digit loop with nothing to read, which is refused further down.
    if (!numbers.empty()) {
      if (at >= text.size() || text[at] != ' ') return std::nullopt;
      ++at;
    }
    const std::size_t start = at;
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      const auto digit = static_cast<std::uint64_t>(text[at] - '0');
      // Tests before multiplying, since unsigned overflow would wrap silently. At value
      // 1844674407370955161 a digit 5 still fits and gives 2^64 - 1, while a digit 6 lowers the
      // limit to 1844674407370955160 and is refused.
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    const std::size_t digits = at - start;
    // Gives each value a single spelling: "0" passes, "00" and "07" do not. Zero digits also
    // covers empty text and a sign.
    if (digits == 0 || (digits > 1 && text[start] == '0')) return std::nullopt;
    numbers.push_back(value);
  }
  if (at != text.size()) return std::nullopt;
  return numbers;
}

constexpr std::string_view kResolveHeader = "resolve";

// The outcomes' words, in the order of InterruptedSave::Outcome.
constexpr std::string_view kOutcomeWords[] = {"none", "tidied", "recovered", "not recovered"};

// The lines of `text` (each without its line feed; a last line feed ends the last line).
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line feed `end` is npos, so substr takes all that is left. "a\nb" and "a\nb\n"
    // both give two lines; the views point into the caller's text.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Both parsers pick these five numbers by position, so a change of order here must be made in them
// too.
std::string StateNumbers(const FileState& state) {
  return std::to_string(state.volume) + " " + std::to_string(state.file) + " " +
         std::to_string(state.size) + " " + std::to_string(state.written) + " " +
         std::to_string(state.hash);
}

}  // namespace

std::string WriterInputHeader(const WriterRequest& request) {
  if (request.resolve_only) return std::string(kResolveHeader) + "\n";
  // Fills the last six numbers when there is no state to check, so that the header still has the
  // nine the parser insists on.
  const FileState none;
  const FileState& state = request.expected ? *request.expected : none;
  return std::to_string(request.size) + (request.backup ? " 1" : " 0") +
         (request.expected ? " 1" : " 0") + (state.exists ? " 1 " : " 0 ") + StateNumbers(state) +
         "\n";
}

std::optional<WriterRequest> ParseWriterInputHeader(std::string_view line) {
  if (line == kResolveHeader) {
    WriterRequest request;
    request.resolve_only = true;
    return request;
  }
  const auto numbers = NumbersOf(line, 9);
  if (!numbers || (*numbers)[1] > 1 || (*numbers)[2] > 1 || (*numbers)[3] > 1) return std::nullopt;
  WriterRequest request;
  request.size = (*numbers)[0];
  request.backup = (*numbers)[1] == 1;
  // With the check flag 0 the remaining numbers must still parse, but they are dropped: "5 1 0 0 0
  // 0 0 0 0" is size 5 with a backup and no expected state.
  if ((*numbers)[2] == 1) {
    request.expected = FileState{(*numbers)[3] == 1, (*numbers)[4], (*numbers)[5],
                                 (*numbers)[6],      (*numbers)[7], (*numbers)[8]};
  }
  return request;
}

std::string WriterStateLine(const FileState& state) { return StateNumbers(state); }

std::optional<FileState> ParseWriterStateLine(std::string_view line) {
  const auto numbers = NumbersOf(line, 5);
  if (!numbers) return std::nullopt;
  // The line carries no existence flag; a state that was reported is taken as that of an existing
  // file.
  return FileState{true, (*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3], (*numbers)[4]};
}

std::string WriterResolvedLines(const InterruptedSave& found) {
  using Outcome = InterruptedSave::Outcome;
  // The outcome's numeric value is the index into the words, so a new outcome needs its word at
  // the same position.
  std::string lines(kOutcomeWords[static_cast<int>(found.outcome)]);
  if (found.outcome == Outcome::kRecovered) lines += "\n" + found.backup;
  if (found.outcome == Outcome::kNotRecovered) {
    lines += "\n" + found.reason + "\n" + found.old_copy + "\n" + found.new_copy;
  }
  return lines;
}

std::optional<InterruptedSave> ParseWriterResolvedLines(std::string_view said) {
  using Outcome = InterruptedSave::Outcome;
  const std::vector<std::string_view> lines = LinesOf(said);
  if (lines.empty()) return std::nullopt;
  InterruptedSave found;
  // The whole first line must match, so "not recovered" is never taken for "recovered".
  const auto* word = std::find(std::begin(kOutcomeWords), std::end(kOutcomeWords), lines[0]);
  if (word == std::end(kOutcomeWords)) return std::nullopt;
  found.outcome = static_cast<Outcome>(word - std::begin(kOutcomeWords));
  const std::size_t fields = found.outcome == Outcome::kRecovered      ? 1
                             : found.outcome == Outcome::kNotRecovered ? 3
                                                                       : 0;
  // An exact count keeps the indexing below in range: "recovered" needs two lines, "not recovered"
  // four, the other words one.
  if (lines.size() != 1 + fields) return std::nullopt;
  if (found.outcome == Outcome::kRecovered) found.backup = lines[1];
  if (found.outcome == Outcome::kNotRecovered) {
    found.reason = lines[1];
    found.old_copy = lines[2];
    found.new_copy = lines[3];
  }
  return found;
}

}  // namespace lindavar::platform
