// The platform's English texts for its failures.
#include "core/Exceptions.h"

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

// The base is built before the members, so the message comes from the parameters; both views are
// copied, and need to last only through this call.
EFCreateError::EFCreateError(std::string_view path, std::string_view reason)
    : Exception(CreateErrorText(path, reason)), path_(path), reason_(reason) {}

EWriteError::EWriteError() : Exception("Stream write error") {}

EListError::EListError(long long index)
    : Exception("List index out of bounds (" + IntToStr(index) + ")") {}

// One text for several causes: EntryList raises it at its capacity limit and when memory runs out.
EOutOfResources::EOutOfResources() : Exception("Unable to insert a line") {}

}  // namespace lindavar
