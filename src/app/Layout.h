// The main form's design as data: the form's own properties and every control with its place,
// texts and settings, in creation order. TForm1's constructor builds the form from it.
#pragma once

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

// The initial text of hostsData; Add refuses it as an entry.
inline constexpr std::string_view kSampleEntry = "127.0.0.1 www.***.com";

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

const FormLayout& MainFormLayout();

// Every control of the main form, parents before their children, in creation order.
const std::vector<ControlLayout>& MainFormControls();

}  // namespace lindavar
