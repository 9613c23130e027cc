// The exception classes that carry the platform's error texts, and the string helpers built on
// them. No dependencies: the platform layer raises these too.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lindavar {

// The root of every error that a handler may raise. The message is UTF-8.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// "Cannot create file "%s". %s": the path, then the system's text for the error.
class EFCreateError : public Exception {
 public:
  EFCreateError(std::string_view path, std::string_view reason);
};

// "Stream write error".
class EWriteError : public Exception {
 public:
  EWriteError();
};

// "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(long long index);
};

// "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// "Unable to insert a line".
class EOutOfResources : public Exception {
 public:
  EOutOfResources();
};

// Raised by Save when the hosts file on disk was not read whole, so writing the list would
// lose the part that was not loaded.
class EIncompleteLoad : public Exception {
 public:
  using Exception::Exception;
};

using AnsiString = std::string;

// Decimal text of a number: lindavar::IntToStr of core/AnsiText.h.
// Raises EConvertError with "'%s' is not a valid integer value".
int StrToInt(std::string_view text);

// The text the default error box shows for a message: a full stop is appended unless the
// message is empty or its last byte is no higher than '.'; a multi-byte character at the end
// counts as higher.
std::string ErrorBoxText(std::string_view message);

}  // namespace lindavar
