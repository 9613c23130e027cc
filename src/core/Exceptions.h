// The exception classes that carry the platform's error texts. Here, below every other layer, so
// that the file layer, the class library and the program raise and catch the same ones.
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
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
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

}  // namespace lindavar
