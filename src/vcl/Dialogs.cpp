// ShowMessage: the application's message box.
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

namespace lindavar {

void ShowMessage(const std::string& text) { Application().ShowMessageBox(text); }

}  // namespace lindavar
