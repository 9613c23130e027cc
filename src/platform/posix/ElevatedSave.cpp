// The choice between saving directly and through pkexec and the writer, and the writer's answer
// turned into the errors a direct save raises.
#include "platform/posix/ElevatedSave.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/Exceptions.h"
#include "platform/SystemText.h"
#include "platform/posix/AnsiCodeset.h"
#include "platform/posix/HostsWriterProtocol.h"

namespace lindavar::platform {

namespace {

bool MayWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The first line of a program's standard error that says something, as the program wrote it (in
// the locale's code set), without the spaces around it.
std::string FirstLineOf(std::string_view standard_error) {
  constexpr std::string_view kSpaces = " \t\r\v\f";
  std::size_t start = 0;
  while (start < standard_error.size()) {
    std::size_t end = standard_error.find('\n', start);
    if (end == std::string_view::npos) end = standard_error.size();
    const std::string_view line = standard_error.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(kSpaces);
    if (first != std::string_view::npos) {
      return std::string(line.substr(first, line.find_last_not_of(kSpaces) - first + 1));
    }
    start = end + 1;
  }
  return "";
}

// A program that is not there to be run, in the words the system would use.
std::string Missing(const std::string& program) { return program + ": " + SystemErrorText(ENOENT); }

// pkexec's failures (exit 127) in its own words, where they tell the user what to do: the
// agent that would have asked for the password, the authorisation refused, the writer missing.
std::string PkexecReason(const std::string& said) {
  if (said.find("Not authorized") != std::string::npos) return kNotAuthorizedText;
  if (said.find("authentication agent") != std::string::npos) return kNoAgentText;
  // "Error accessing PATH: REASON", "Error executing PATH: REASON".
  for (const std::string_view lead : {"Error accessing ", "Error executing "}) {
    if (said.starts_with(lead)) return said.substr(lead.size());
  }
  return said;
}

// Why the writer's way failed, for the error box.
std::string WriterWayReason(const ProgramOutcome& outcome, const std::string& said,
                            const std::string& launcher) {
  if (outcome.start_error != 0) return launcher + ": " + SystemErrorText(outcome.start_error);
  std::string reason = said;
  if (outcome.exited && outcome.exit_code == kPkexecDismissed) reason = kDismissedText;
  if (outcome.exited && outcome.exit_code == kPkexecFailed) reason = PkexecReason(said);
  return reason.empty() ? SystemErrorText(EACCES) : reason;
}

// The file a creation error of the writer names on the line after its reason: the hosts file,
// or its backup (a name the writer made beside it); the hosts file where it names none.
std::string NamedFile(const ProgramOutcome& outcome, const std::string& path) {
  if (!outcome.exited || outcome.exit_code != kWriterCannotCreate) return path;
  const std::string_view said = outcome.standard_error;
  const std::size_t reason = said.find_first_not_of(" \t\r\v\f\n");
  const std::size_t reason_end =
      reason == std::string_view::npos ? reason : said.find('\n', reason);
  if (reason_end == std::string_view::npos) return path;
  const std::string named = FirstLineOf(said.substr(reason_end));
  return named.starts_with('/') ? named : path;
}

// True when the file as just read no longer holds what `expected` says. A file that could not be
// read tells nothing: the writer, which can, decides.
bool ChangedSince(const ReadResult& now, const FileState& expected) {
  switch (now.status) {
    case ReadStatus::kOk:
      return !now.state.SameBytes(expected);
    case ReadStatus::kMissing:
      return expected.exists;
    case ReadStatus::kOpenFailed:
    case ReadStatus::kReadFailed:
      break;
  }
  return false;
}

}  // namespace

bool CanWriteDirectly(const std::string& path) {
  if (::geteuid() == 0) return true;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // The file must be writable (a missing one is made in the folder) and the folder too, where
  // the temporary file is made.
  const bool file_ok = MayWrite(path) || errno == ENOENT;
  return file_ok && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

WriterRoute::WriterRoute(FileSystem& disk, ProgramRunner& runner, Writer writer,
                         DirectTest can_write_directly)
    : disk_(disk),
      runner_(runner),
      writer_(std::move(writer)),
      can_write_directly_(std::move(can_write_directly)) {}

std::string WriterRoute::MissingProgram() {
  for (const std::string& program : {writer_.launcher, writer_.program}) {
    if (!runner_.CanRun(program)) return Missing(program);
  }
  return "";
}

bool WriterRoute::Takes(const std::string& path) {
  return path == writer_.target && !can_write_directly_(path);
}

SaveResult WriterRoute::Save(const std::string& path, SaveSource& source,
                             const SaveRequest& request) {
  return SaveThroughWriter(path, BytesOf(source), request);
}

InterruptedSave WriterRoute::Resolve(const std::string& path, InterruptedSave found) {
  if (std::string missing = MissingProgram(); !missing.empty()) {
    found.reason = std::move(missing);
    return found;
  }
  WriterRequest asked;
  asked.resolve_only = true;
  const ProgramOutcome outcome =
      runner_.Run({writer_.launcher, writer_.program}, {WriterInputHeader(asked)},
                  std::chrono::milliseconds(0));
  if (outcome.exited && outcome.exit_code == kWriterDone) {
    if (auto resolved = ParseWriterResolvedLines(outcome.standard_error)) return *resolved;
    return disk_.ResolveInterruptedSave(path);  // a writer that did not say: look again
  }
  const std::string said = FirstLineOf(outcome.standard_error);
  if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  found.reason = WriterWayReason(outcome, TrimSystemText(LocaleTextToUtf8(said)), writer_.launcher);
  return found;
}

SaveResult WriterRoute::SaveThroughWriter(const std::string& path, std::string_view bytes,
                                          const SaveRequest& request) {
  if (bytes.size() > kMaxHostsContent) throw EFCreateError(path, SystemErrorText(EFBIG));
  if (std::string missing = MissingProgram(); !missing.empty()) {
    throw EFCreateError(path, missing);
  }
  // This program may read the file: a change another program made is found here, so that the
  // form reloads before the user is asked for the password rather than after it. The writer
  // checks again, as late as it can.
  if (request.expected != nullptr && ChangedSince(disk_.ReadWhole(path), *request.expected)) {
    return {false, {}};
  }
  WriterRequest asked{bytes.size(), request.backup, std::nullopt};
  if (request.expected != nullptr) asked.expected = *request.expected;
  const std::string header = WriterInputHeader(asked);
  // No timeout: the user may take a while to type the password.
  const ProgramOutcome outcome = runner_.Run({writer_.launcher, writer_.program}, {header, bytes},
                                             std::chrono::milliseconds(0));
  if (outcome.exited && outcome.exit_code == kWriterDone) {
    if (auto state = ParseWriterStateLine(FirstLineOf(outcome.standard_error))) {
      return {true, *state};
    }
    return {true, disk_.ReadWhole(path).state};  // a writer that did not say: read back
  }
  if (outcome.exited && outcome.exit_code == kWriterFileChanged) return {false, {}};
  // What pkexec or the writer said goes to the program's own standard error as it was said, for
  // whoever started the program from a terminal or reads the session's log.
  const std::string said = FirstLineOf(outcome.standard_error);
  if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  if (outcome.exited && outcome.exit_code == kWriterWriteFailed) throw EWriteError();
  throw EFCreateError(
      NamedFile(outcome, path),
      WriterWayReason(outcome, TrimSystemText(LocaleTextToUtf8(said)), writer_.launcher));
}

}  // namespace lindavar::platform
