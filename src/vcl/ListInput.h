// The extended selection of a native Windows list box, for a front end whose toolkit decides
// selection otherwise (Qt's extended selection keeps rows a Windows list drops): a click or a key
// on a row becomes the selection the list box then reports. Tests drive lists through it too.
#pragma once

#include <cstddef>

#include "vcl/StdCtrls.h"

namespace lindavar {

// Clicking row `index` with Shift/Ctrl: plain selects only it; Ctrl toggles it; Shift selects
// only the range from the anchor; Shift+Ctrl adds that range. A single-select list selects only
// that row. Fires the list's click, even when nothing changed; nothing for a row that does not
// exist.
void ClickItem(TListBox& list, std::size_t index, bool shift, bool ctrl);

// A key pressed in the list: Up/Down move the caret one row, Home/End to the first/last.
// Plain: selects only the new row (and anchors there); Shift: selects only the range from the
// anchor; Ctrl: moves the caret alone. A single-select list selects the new row. Fires the
// list's click; nothing on an empty list.
enum class ListKey { kUp, kDown, kHome, kEnd };
void KeyDown(TListBox& list, ListKey key, bool shift, bool ctrl);

}  // namespace lindavar
