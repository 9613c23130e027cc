// What the program and lindavar-hosts-writer, the small program that saves /etc/hosts with
// root's rights, agree on: the shape of the writer's input and the meaning of its exit codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lindavar::platform {

// The writer saves this file and no other.
inline constexpr const char* kSystemHostsPath = "/etc/hosts";

// The largest content the writer takes.
inline constexpr std::size_t kMaxHostsContent = std::size_t{1} << 30;  // 1 GiB

// The input: the content's length in decimal digits and a line feed, then exactly that many
// bytes, then the end of the input. The length comes first so that a program that dies
// part-way through handing over the bytes (the end of the input coming early) never gets a
// cut-short hosts file written by root.
std::string WriterInputHeader(std::size_t content_size);

// The length a header announces, from its digits (the line feed taken off): nothing unless it
// is a plain decimal number of at most 10 digits without a sign or a leading zero.
std::optional<std::uint64_t> ParseWriterInputHeader(std::string_view digits);

// The longest header, line feed included.
inline constexpr std::size_t kMaxWriterHeader = 11;

// The writer's exit codes, one per failure. It then writes one line to standard error: the
// system's text for what failed (for kCannotCreate the reason the file could not be created).
// pkexec itself ends with 126 when the user is not authorised or cancels, 127 when it cannot
// run the writer.
enum WriterExit : int {
  kWriterDone = 0,
  kWriterArguments = 10,     // it was given an argument: it takes none
  kWriterBadHeader = 11,     // the input does not start with a length
  kWriterTooLarge = 12,      // the length announced is over kMaxHostsContent
  kWriterInputShort = 13,    // the input ended before the announced length
  kWriterInputLong = 14,     // more bytes followed the announced length
  kWriterInputFailed = 15,   // reading the input failed
  kWriterCannotCreate = 20,  // the hosts file or its temporary could not be created
  kWriterWriteFailed = 21,   // writing, flushing or replacing failed (the file kept its bytes)
  kWriterOutOfMemory = 30,
  kWriterUnexpected = 31,
};

}  // namespace lindavar::platform
