// A form's design as data, and the loader that builds the form's controls from it, as a form
// file is read when a form is made.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace lindavar {

struct FormLayout {
  std::string name;
  std::string caption;  // UTF-8
  int client_width = 0;
  int client_height = 0;
  TFormBorderStyle border_style = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons;
  TFormPosition position = TFormPosition::poDesigned;
  TColor color = clBtnFace;
  TFont font;
};

struct ControlLayout {
  std::string name;
  ControlKind kind = ControlKind::kLabel;
  std::string parent;  // empty: the form itself
  int left = 0;
  int top = 0;
  int width = 0;  // labels size themselves to their caption (TLabel::AutoSize)
  int height = 0;
  TAlign align = TAlign::alNone;
  // The caption (UTF-8) of labels, buttons, pages and group boxes; for edit boxes and memos the
  // initial text, also UTF-8 here and converted to the ANSI code page when the form is built.
  std::string text;
  int tab_order = -1;  // -1: takes no focus
  bool visible = true;
  std::optional<TFont> font;  // a font of its own; otherwise the form's
  TCursor cursor = TCursor::crDefault;

  // Further settings, each read only for the kinds it belongs to.
  std::string focus_control;                           // labels: the control they name
  bool default_button = false;                         // buttons: Enter presses it
  bool cancel_button = false;                          // buttons: Esc presses it
  bool multi_select = false;                           // list boxes
  int item_height = 0;                                 // list boxes; 0 keeps the default
  std::string ime_name;                                // edit boxes (UTF-8)
  TBorderStyle border_style = TBorderStyle::bsSingle;  // edit boxes, memos
  TBevelKind bevel_kind = TBevelKind::bkNone;          // edit boxes, memos
  bool word_wrap = true;                               // memos
  TBevelShape shape = TBevelShape::bsBox;              // bevels
  int image_index = -1;                                // pages
  bool active_page = false;                            // the page the page control opens on
  std::vector<TStatusPanel> panels;                    // status bars
};

// Sets the form's own properties and makes every control of `controls` (parents before their
// children), owned by the form. An edit box's text is given to `to_ansi` for the code page its
// user's bytes are in; a memo's stays UTF-8, since a memo holds the program's own text. Raises
// std::logic_error for a layout that names a parent or a label's control it does not hold.
void LoadForm(TForm& form, const FormLayout& layout, const std::vector<ControlLayout>& controls,
              const std::function<std::string(std::string_view utf8)>& to_ansi);

}  // namespace lindavar
