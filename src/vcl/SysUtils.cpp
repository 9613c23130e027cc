// StrToInt and the full-stop rule of the default error box.
#include "vcl/SysUtils.h"

#include "core/AnsiText.h"

namespace lindavar {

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
