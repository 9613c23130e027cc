// The standard controls: label, edit box, memo, button, list box, group box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Controls.h"

namespace lindavar {

// A caption's extent without a screen to measure it on: a character outside ASCII (a Chinese
// one) is as wide as the font is high, an ASCII one half as wide, rounded up; an empty caption
// is as high as the font and has no width. Pixel heights as TFont's (negative: character height).
Extent EstimateCaptionExtent(std::string_view caption_utf8, int font_pixel_height);

// A static text. With AutoSize (the default) its width and height follow its caption and font:
// the peer's measurement where a front end is attached, the estimate above where none is; its
// place (Left, Top) stays.
class TLabel : public TControl {
 public:
  explicit TLabel(std::string name) : TControl(ControlKind::kLabel, std::move(name)) {
    AdjustBounds();
  }

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);

  // The control this label names (an edit box's caption): a front end makes the label's text
  // that control's name for assistive technologies. Not owned; read when the window is built.
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* control) { focus_control_ = control; }

 protected:
  void CaptionChanged() override { AdjustBounds(); }
  void FontChanged() override { AdjustBounds(); }
  void PeerAttached() override { AdjustBounds(); }

 private:
  void AdjustBounds();
  bool auto_size_ = true;
  TWinControl* focus_control_ = nullptr;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(std::string name) : TWinControl(ControlKind::kGroupBox, std::move(name)) {}
};

enum class TBorderStyle { bsNone, bsSingle };
enum class TBevelKind { bkNone, bkTile };

// A single-line edit box. Its text is the user's: bytes in the ANSI code page.
class TEdit : public TWinControl {
 public:
  explicit TEdit(std::string name, ControlKind kind = ControlKind::kEdit)
      : TWinControl(kind, std::move(name)) {
    SetColor(clWindow);
  }

  // The text's encoding: the user's bytes in the ANSI code page, unless the box holds the
  // program's own text that no handler reads (a notes box), which stays UTF-8 so that it shows
  // in full whatever the code page.
  bool TextIsUtf8() const { return text_is_utf8_; }
  void SetTextIsUtf8(bool utf8) { text_is_utf8_ = utf8; }

  const AnsiString& Text() const { return text_; }
  void SetText(std::string_view text);  // by the program: the peer is told
  void Clear() { SetText({}); }
  // By the front end when the user typed: state only, the peer already shows it.
  void SetTextFromUser(std::string_view text) { text_ = text; }

  // The input method to switch to while the box has the focus (UTF-8), on East Asian systems.
  const std::string& ImeName() const { return ime_name_; }
  void SetImeName(std::string name) { ime_name_ = std::move(name); }
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style) { border_style_ = style; }
  TBevelKind BevelKind() const { return bevel_kind_; }
  void SetBevelKind(TBevelKind kind) { bevel_kind_ = kind; }

 private:
  AnsiString text_;
  bool text_is_utf8_ = false;
  std::string ime_name_;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  TBevelKind bevel_kind_ = TBevelKind::bkNone;
};

// A multi-line edit box; Text() holds the lines joined by CR LF.
class TMemo : public TEdit {
 public:
  explicit TMemo(std::string name) : TEdit(std::move(name), ControlKind::kMemo) {}
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on) { word_wrap_ = on; }

 private:
  bool word_wrap_ = true;
};

class TButton : public TWinControl {
 public:
  explicit TButton(std::string name) : TWinControl(ControlKind::kButton, std::move(name)) {}
  // Set from the layout. The Win32 front end gives a default button the default frame; which
  // button Enter and Esc press is the front end's dialog manager's.
  bool Default() const { return default_; }
  void SetDefault(bool on) { default_ = on; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }

 private:
  bool default_ = false, cancel_ = false;
};

class TListBox;

// The items of a list box: a TStrings that tells its list box of every change, so that the
// selection flags stay in step.
class TListBoxStrings : public TStrings {
 public:
  explicit TListBoxStrings(TListBox& owner) : owner_(owner) {}

 protected:
  void Appended(std::size_t first, std::size_t count) override;
  void Deleted(std::size_t first, std::size_t count) override;
  void DeletedFlagged(const std::vector<std::uint8_t>& flags) override;
  void Reset() override;
  void UpdateEnded() override;

 private:
  TListBox& owner_;
};

// lbStandard: the list holds its rows in Items(). lbVirtual (owner data): the list holds only
// their count, selection and caret; each row's text is asked of OnData when it is painted or
// read, so that a list of a million rows costs its owner nothing more than what it already
// holds.
enum class TListBoxStyle { lbStandard, lbVirtual };

// A plain, unsorted list of lines. Multi-select lists use extended selection (Shift, Ctrl).
// Rows are bytes in the ANSI code page.
class TListBox : public TWinControl {
 public:
  explicit TListBox(std::string name);

  TListBoxStyle Style() const { return style_; }
  // Empties the list first.
  void SetStyle(TListBoxStyle style);
  // lbVirtual: the text of a row, given its index (below Count()).
  std::function<std::string(std::size_t index)> OnData;

  // lbStandard: the rows. A virtual list leaves them empty.
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  std::size_t Count() const { return count_; }
  // The text row `index` shows (EListError when out of range), whatever the style.
  std::string Row(std::size_t index) const;

  // lbVirtual: what the owner changed in its rows, told after the change so that the selection
  // follows as a native list box's does. An lbStandard list is told by its items.
  void RowsAppended(std::size_t count);                      // at the end
  void RowsDeleted(std::size_t first, std::size_t count);    // the ones behind move up
  void RowsDeleted(const std::vector<std::uint8_t>& flags);  // one flag per former row
  void RowsReset(std::size_t count);                         // replaced: none selected

  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on) { multi_select_ = on; }
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height) { item_height_ = height; }

  bool Selected(std::size_t index) const;  // EListError when out of range
  void SetSelected(std::size_t index, bool selected);
  std::size_t SelCount() const { return sel_count_; }
  // One flag per row, non-zero where the row is selected.
  std::vector<std::uint8_t> SelectionFlags() const;
  // Single-select: the selected row, or -1. Multi-select: the caret index, the row last clicked
  // or moved to, whether that selected or deselected it; as with a native list box this is 0
  // when no row has been focused yet, the list being empty included.
  int ItemIndex() const;
  // Single-select: selects only that row (-1 or a row out of range: none). Multi-select: moves
  // the caret, the selection stays. Tells the peer, fires nothing.
  void SetItemIndex(int index);

  // lbStandard: removes every selected item in one pass (the rest keep their order); none is
  // selected then. The caret keeps its index, clamped to the last item, as a native list box's
  // focus does.
  void DeleteSelected();
  void Clear();

  // Input from the user, for a front end that keeps the selection itself: the selected rows,
  // the caret and (where the front end knows it) the anchor of Shift's ranges, -1 for none.
  // Fires OnClick (the list's selection-change notification), as a native list box notifies
  // every click and key on a row even when nothing changed. EListError for a row out of range;
  // the peer is not told (it already shows this).
  void SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret);
  void SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret, int anchor);
  // Where Shift extends a range from: the row last clicked or moved to without Shift, the caret
  // when there is none.
  std::size_t SelectionAnchor() const;

 private:
  friend class TListBoxStrings;
  // A change of the items is told to the peer at once, or as one reset when their update ends.
  void Tell(Change what, std::size_t first = 0, std::size_t count = 0);
  void MakeFlags();  // the flags of every row, all clear, when there are none yet
  void ApplySelection(const std::vector<std::size_t>& selected, int caret);  // state only
  void ClearSelection();
  void ClampCaret();

  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  TListBoxStrings items_;
  std::size_t count_ = 0;
  // One flag per row once anything was selected since the rows were last reset, else empty
  // (nothing selected). sel_count_ > 0 implies the flags exist.
  std::vector<std::uint8_t> selected_;
  std::size_t sel_count_ = 0;
  // The focused row as a native list box keeps it: 0 until a row is focused, and on an empty
  // list; kept at its index (clamped) when rows are removed.
  int caret_ = 0;
  int anchor_ = -1;  // -1: none yet, the caret stands in
  bool multi_select_ = false;
  int item_height_ = 13;
};

}  // namespace lindavar
