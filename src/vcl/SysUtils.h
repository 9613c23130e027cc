// The class library's string helpers and the default error box's text, with the exception
// classes (from core) that handlers raise and the guard catches.
#pragma once

#include <string>
#include <string_view>

#include "core/Exceptions.h"

namespace lindavar {

using AnsiString = std::string;

// Decimal text of a number: lindavar::IntToStr of core/AnsiText.h.
// Raises EConvertError with "'%s' is not a valid integer value".
int StrToInt(std::string_view text);

// The text the default error box shows for a message: a full stop is appended unless the
// message is empty or its last byte is no higher than '.'; a multi-byte character at the end
// counts as higher.
std::string ErrorBoxText(std::string_view message);

}  // namespace lindavar
