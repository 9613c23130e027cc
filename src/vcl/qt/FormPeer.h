// The main window: a top-level widget of fixed size holding the form's controls, the scaling of
// the design to the screen's font, the fonts, the tab order and the placement on the desktop.
#pragma once

#include <QFont>
#include <QWidget>

#include <vector>

#include "vcl/Forms.h"
#include "vcl/qt/QtPeer.h"

namespace lindavar::qt {

class FormPeer : public QtPeer {
 public:
  explicit FormPeer(TForm& form);
  ~FormPeer() override;

  // Creates the window and the widgets of every control under it (not yet shown).
  void Build();
  // Shows the window centred as the form's position says, the focus on the first control.
  void Show();

  TForm& vcl_form() const { return form_; }
  const Scaling& scaling() const { return scaling_; }
  // The font of the design at this screen's resolution.
  QFont FontFor(const TFont& font) const;
  // The scaled client size of the window.
  QSize ClientSize() const;
  // Places the children of `container` by alignment in its widget's current size.
  void AlignChildrenOf(const TWinControl& container, QSize size);
  // The focusable widgets in the order Tab visits them.
  std::vector<QWidget*> TabChain() const;

 protected:
  QWidget* Make(QWidget* parent) override;
  void Update(const ChangeInfo& change) override;
  QWidget* ChildParent() const override { return widget(); }

 private:
  void BuildChildren(TWinControl& container, QtPeer& container_peer);
  void CollectTabChain(const TWinControl& container, std::vector<QWidget*>& chain) const;
  // Gives each control that a label names (TLabel::FocusControl) that label's text as its name.
  void NameByLabels(const TWinControl& container);
  void Centre();

  TForm& form_;
  Scaling scaling_;
  int dpi_ = kDesignDpi;
  std::vector<QObject*> filters_;
};

// The family to ask for a design's face: the face itself where it is installed, else the
// system's font for Chinese text as fontconfig chooses it.
QString FontFamilyFor(const std::string& face_utf8);

}  // namespace lindavar::qt
