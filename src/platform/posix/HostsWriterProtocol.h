// What the program and lindavar-hosts-writer, the small program that saves /etc/hosts with
// root's rights, agree on: the shape of the writer's input and the meaning of its exit codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lindavar::platform {

// The writer saves this file and no other.
inline constexpr const char* kSystemHostsPath = "/etc/hosts";

// The largest content the writer takes.
inline constexpr std::size_t kMaxHostsContent = std::size_t{1} << 30;  // 1 GiB

// What the program asks of the writer besides the content.
struct WriterRequest {
  std::uint64_t size = 0;             // the content's length
  bool backup = false;                // keep the file's bytes as the run's backup first
  std::optional<FileState> expected;  // write nothing unless the file still holds these bytes
  // Save nothing: only resolve the record a save cut short left beside the file (the other
  // fields are then 0 and no content follows).
  bool resolve_only = false;
};

// The input: a header line of nine decimal numbers, each after one space but the first (the
// content's length; 1 to back up or 0; 1 to check the state or 0; then the state: whether the
// file exists, its volume, file, size, time of last write and hash, all 0 without a check),
// then exactly the announced length of bytes, then the end of the input. The length comes first
// so that a program that dies part-way through handing over the bytes (the end of the input
// coming early) never gets a cut-short hosts file written by root. A resolution alone is asked
// by the header line "resolve" and the end of the input right after it.
std::string WriterInputHeader(const WriterRequest& request);

// The request a header line announces (its line feed taken off): nothing unless it is "resolve"
// or nine plain decimal numbers without signs or leading zeros, each under 2^64, the flags 0 or 1.
std::optional<WriterRequest> ParseWriterInputHeader(std::string_view line);

// The longest header, line feed included.
inline constexpr std::size_t kMaxWriterHeader = 9 * 21;

// When it has saved, the writer says the file's state as saved on standard error, as five
// decimal numbers: its volume, file, size, time of last write and hash.
std::string WriterStateLine(const FileState& state);
std::optional<FileState> ParseWriterStateLine(std::string_view line);

// When it has resolved, the writer says what it found on standard error, one field a line (paths
// as the file system has them, the reason UTF-8): "none", "tidied", "recovered" and the backup's
// path, or "not recovered", the reason and the paths of the old and of the new copy.
std::string WriterResolvedLines(const InterruptedSave& found);
std::optional<InterruptedSave> ParseWriterResolvedLines(std::string_view said);

// The writer's exit codes, one per failure. It then writes one line to standard error: the
// system's text for what failed (for kCannotCreate the reason the file could not be created,
// and on a second line the path of that file: the hosts file, or its backup).
// pkexec itself ends with 126 when the user is not authorised or cancels, 127 when it cannot
// run the writer.
enum WriterExit : int {
  kWriterDone = 0,
  kWriterArguments = 10,     // it was given an argument: it takes none
  kWriterBadHeader = 11,     // the input does not start with a header
  kWriterTooLarge = 12,      // the length announced is over kMaxHostsContent
  kWriterInputShort = 13,    // the input ended before the announced length
  kWriterInputLong = 14,     // more bytes followed the announced length
  kWriterInputFailed = 15,   // reading the input failed
  kWriterCannotCreate = 20,  // the hosts file or its temporary could not be created
  kWriterWriteFailed = 21,   // writing, flushing or replacing failed (the file kept its bytes)
  kWriterFileChanged = 22,   // another program changed the file: nothing was written
  kWriterOutOfMemory = 30,
  kWriterUnexpected = 31,
};

}  // namespace lindavar::platform
