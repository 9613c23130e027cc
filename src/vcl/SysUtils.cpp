// The exception texts the platform shows for its failures, and the helpers that raise them.
#include "vcl/SysUtils.h"

#include "core/AnsiText.h"

namespace lindavar {

namespace {

std::string CreateErrorText(std::string_view path, std::string_view reason) {
  std::string text = "Cannot create file \"";
  text.append(path);
  text.append("\". ");
  text.append(reason);
  return text;
}

}  // namespace

EFCreateError::EFCreateError(std::string_view path, std::string_view reason)
    : Exception(CreateErrorText(path, reason)) {}

EWriteError::EWriteError() : Exception("Stream write error") {}

EListError::EListError(long long index)
    : Exception("List index out of bounds (" + IntToStr(index) + ")") {}

EOutOfResources::EOutOfResources() : Exception("Unable to insert a line") {}

int StrToInt(std::string_view text) {
  if (std::optional<int> value = TryStrToInt(text)) return *value;
  throw EConvertError(InvalidIntegerMessage(text));
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // A byte of a multi-byte character is 0x80 or above, so such an ending always gets the stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

}  // namespace lindavar
