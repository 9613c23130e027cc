// Drives a list box as the user's mouse and keys would: the class library's own rules of extended
// selection (vcl/ListInput.h), under the names the tests use.
#pragma once

#include "vcl/ListInput.h"

namespace lindavar::support {

using lindavar::ClickItem;
using lindavar::KeyDown;
using lindavar::ListKey;

}  // namespace lindavar::support
