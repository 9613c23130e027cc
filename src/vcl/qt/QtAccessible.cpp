// The factory Qt asks for a widget's accessible interface, and the interface of our widgets.
#include "vcl/qt/QtAccessible.h"

#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

namespace lindavar::qt {

namespace {

// The widget is asked each time rather than held: while it is being destroyed it is no longer
// one of ours, and Qt may still ask the interface about it.
class Interface : public QAccessibleWidget {
 public:
  Interface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      if (const AccessibleWidget* ours = Ours()) return ours->AccessibleValue();
    }
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (const AccessibleWidget* ours = Ours(); ours != nullptr && ours->AccessiblePressable()) {
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& name) override {
    AccessibleWidget* ours = Ours();
    if (name == pressAction() && ours != nullptr && ours->AccessiblePressable()) {
      ours->AccessiblePress();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  AccessibleWidget* Ours() const { return dynamic_cast<AccessibleWidget*>(widget()); }
};

QAccessibleInterface* Factory(const QString& /*class_name*/, QObject* object) {
  auto* ours = dynamic_cast<AccessibleWidget*>(object);
  if (ours == nullptr || !object->isWidgetType()) return nullptr;
  const QAccessible::Role role = ours->AccessibleRole();
  if (role == QAccessible::NoRole) return nullptr;
  return new Interface(static_cast<QWidget*>(object), role);
}

}  // namespace

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace lindavar::qt
