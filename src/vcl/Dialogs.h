// ShowMessage: the program's modal message box.
#pragma once

#include <string>

namespace lindavar {

// Shows a UTF-8 text in the message box (caption: the application's title, one OK) and returns
// when it is closed.
void ShowMessage(const std::string& text);

}  // namespace lindavar
