// ShowMessage: the program's modal message box, and what its Ctrl+C copies.
#pragma once

#include <string>

namespace lindavar {

// Shows a UTF-8 text in the message box (caption: the application's title, one OK) and returns
// when it is closed.
void ShowMessage(const std::string& text);

// The caption of the message box's one button, both its default and its cancel button.
inline constexpr char kMessageBoxButton[] = "OK";

// What Ctrl+C in the message box puts on the clipboard: seven lines, each ended by CR LF (a rule
// of 27 dashes, the caption, the rule, the text, the rule, the button's caption and three
// spaces, the rule). UTF-8 in and out.
std::string MessageBoxCopyText(const std::string& caption, const std::string& text,
                               const std::string& button);

}  // namespace lindavar
