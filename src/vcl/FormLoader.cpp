// The form loader: one control per layout record, its settings, its parent and its label.
#include "vcl/FormLoader.h"

#include <memory>
#include <stdexcept>

namespace lindavar {

namespace {

// LoadForm sets the form's own properties, then turns each record in turn into a control that the
// form owns, gives it a parent and the common settings, and leaves the rest to ApplyKindSettings.
// Names are resolved by searching the form as built so far, which is why parents must come first.
// Focus links and the active page wait until the loop has ended. A layout error throws midway, and
// the controls made by then stay with the form.
std::unique_ptr<TControl> MakeControl(const ControlLayout& layout) {
  switch (layout.kind) {
    case ControlKind::kStatusBar:
      return std::make_unique<TStatusBar>(layout.name);
    case ControlKind::kPageControl:
      return std::make_unique<TPageControl>(layout.name);
    case ControlKind::kTabSheet:
      return std::make_unique<TTabSheet>(layout.name);
    case ControlKind::kGroupBox:
      return std::make_unique<TGroupBox>(layout.name);
    case ControlKind::kLabel:
      return std::make_unique<TLabel>(layout.name);
    case ControlKind::kEdit:
      return std::make_unique<TEdit>(layout.name);
    case ControlKind::kMemo:
      return std::make_unique<TMemo>(layout.name);
    case ControlKind::kButton:
      return std::make_unique<TButton>(layout.name);
    case ControlKind::kListBox:
      return std::make_unique<TListBox>(layout.name);
    case ControlKind::kBevel:
      return std::make_unique<TBevel>(layout.name);
    // The form itself is supplied by the caller, so a record of this kind falls through to the
    // throw, as does a value outside the enum.
    case ControlKind::kForm:
      break;
  }
  throw std::logic_error("the layout holds a control of no known kind: " + layout.name);
}

void ApplyEditSettings(TEdit& edit, const ControlLayout& layout,
                       const std::function<std::string(std::string_view)>& to_ansi) {
  const bool memo = layout.kind == ControlKind::kMemo;
  // The flag and the conversion below follow the same test and must stay in step: memo text stays
  // UTF-8 and is marked so, while other text goes through to_ansi and is marked as not UTF-8.
  edit.SetTextIsUtf8(memo);
  edit.SetText(memo ? layout.text : to_ansi(layout.text));
  edit.SetImeName(layout.ime_name);
  edit.SetBorderStyle(layout.border_style);
  edit.SetBevelKind(layout.bevel_kind);
  if (auto* as_memo = dynamic_cast<TMemo*>(&edit)) as_memo->SetWordWrap(layout.word_wrap);
}

// The settings that only some kinds of control have.
void ApplyKindSettings(TControl& control, const ControlLayout& layout,
                       const std::function<std::string(std::string_view)>& to_ansi) {
  // Edit boxes and memos leave here before SetCaption, so their layout text becomes the content
  // and never the caption.
  if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    ApplyEditSettings(*edit, layout, to_ansi);
    return;
  }
  control.SetCaption(layout.text);
  if (auto* list = dynamic_cast<TListBox*>(&control)) {
    list->SetMultiSelect(layout.multi_select);
    // Zero or a negative height leaves the list box's own item height in place.
    if (layout.item_height > 0) list->SetItemHeight(layout.item_height);
  } else if (auto* button = dynamic_cast<TButton*>(&control)) {
    button->SetDefault(layout.default_button);
    button->SetCancel(layout.cancel_button);
  } else if (auto* bevel = dynamic_cast<TBevel*>(&control)) {
    bevel->SetShape(layout.shape);
  } else if (auto* page = dynamic_cast<TTabSheet*>(&control)) {
    page->SetImageIndex(layout.image_index);
  } else if (auto* bar = dynamic_cast<TStatusBar*>(&control)) {
    bar->Panels() = layout.panels;
    bar->SetSizeGrip(false);  // the frame is fixed
  }
}

TWinControl& ParentOf(TForm& form, const ControlLayout& layout) {
  if (layout.parent.empty()) return form;
  // FindControl gives null for an unknown name and the cast keeps it null, so the one test below
  // catches both a missing parent and one that cannot hold children.
  auto* parent = dynamic_cast<TWinControl*>(form.FindControl(layout.parent));
  if (parent == nullptr) {
    throw std::logic_error("the layout places " + layout.name + " in " + layout.parent +
                           ", which is not a container made before it");
  }
  return *parent;
}

// A label may name a control made after it: the names are bound once every control exists.
void BindFocusControls(TForm& form, const std::vector<ControlLayout>& controls) {
  for (const ControlLayout& layout : controls) {
    if (layout.focus_control.empty()) continue;
    auto* label = dynamic_cast<TLabel*>(form.FindControl(layout.name));
    auto* named = dynamic_cast<TWinControl*>(form.FindControl(layout.focus_control));
    if (label == nullptr || named == nullptr) {
      throw std::logic_error("the label " + layout.name + " names " + layout.focus_control +
                             ", which is no control of the form");
    }
    label->SetFocusControl(named);
  }
}

}  // namespace

void LoadForm(TForm& form, const FormLayout& layout, const std::vector<ControlLayout>& controls,
              const std::function<std::string(std::string_view utf8)>& to_ansi) {
  form.SetCaption(layout.caption);
  form.SetClientSize(layout.client_width, layout.client_height);
  form.SetBorderStyle(layout.border_style);
  form.SetBorderIcons(layout.border_icons);
  form.SetPosition(layout.position);
  form.SetColor(layout.color);
  form.SetFont(layout.font);

  TTabSheet* first_page = nullptr;
  for (const ControlLayout& record : controls) {
    // Ownership passes to the form before the parent is looked up, so a throw from ParentOf does
    // not leak the control.
    TControl* control = form.Own(MakeControl(record));
    control->SetParent(&ParentOf(form, record));
    control->SetBounds(record.left, record.top, record.width, record.height);
    control->SetAlign(record.align);
    control->SetVisible(record.visible);
    control->SetTabOrder(record.tab_order);
    // The form's font is copied into each control without one of its own; a later SetFont on the
    // form does not reach them.
    control->SetFont(record.font.value_or(layout.font));
    control->SetCursor(record.cursor);
    ApplyKindSettings(*control, record, to_ansi);
    // With several flagged records the last one decides; if that one is no tab sheet, the cast
    // clears the earlier choice.
    if (record.active_page) first_page = dynamic_cast<TTabSheet*>(control);
  }
  BindFocusControls(form, controls);
  // A flagged page whose parent is not a page control is passed over without an error.
  if (first_page != nullptr) {
    if (auto* pages = dynamic_cast<TPageControl*>(first_page->Parent())) {
      pages->SetActivePage(first_page);
    }
  }
}

}  // namespace lindavar
