// ShowMessage: the application's message box, and the text its Ctrl+C copies.
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

namespace lindavar {

void ShowMessage(const std::string& text) { Application().ShowMessageBox(text); }

std::string MessageBoxCopyText(const std::string& caption, const std::string& text,
                               const std::string& button) {
  const std::string rule(27, '-');
  const std::string end = "\r\n";
  return rule + end + caption + end + rule + end + text + end + rule + end + button + "   " + end +
         rule + end;
}

}  // namespace lindavar
