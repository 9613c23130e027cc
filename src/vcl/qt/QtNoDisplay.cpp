// Qt's messages held while the QApplication is made, and its fatal one turned into the line.
#include "vcl/qt/QtNoDisplay.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lindavar::qt {

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string file;
  int line;
  std::string function;
  std::string category;
  QString text;
};

// Qt's handler is a plain function: the state of the one guard that lives.
const char* program_name = "";
std::vector<HeldMessage> held;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const char* slash = std::strrchr(program_name, '/');
    std::fprintf(stderr, "%s: %s\n", slash != nullptr ? slash + 1 : program_name, kNoDisplayText);
    std::fflush(stderr);
    // At once: the program may have work running on another thread (a file read ahead).
    std::_Exit(1);
  }
  auto text_of = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  held.push_back({type, text_of(context.file), context.line, text_of(context.function),
                  text_of(context.category), text});
}

}  // namespace

NoDisplayExit::NoDisplayExit(const char* program) {
  program_name = program != nullptr ? program : "";
  previous_ = qInstallMessageHandler(Hold);
}

void NoDisplayExit::End() {
  if (ended_) return;
  ended_ = true;
  qInstallMessageHandler(previous_);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    if (previous_ != nullptr) previous_(message.type, context, message.text);
  }
  held.clear();
}

}  // namespace lindavar::qt
