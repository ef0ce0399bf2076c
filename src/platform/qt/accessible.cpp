#include "platform/qt/accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <utility>

#include "platform/qt/app_errors.h"
#include "platform/qt/gauge.h"
#include "platform/qt/path_combo_box.h"

namespace karvex {

namespace {

class ClickablePicture : public QAccessibleWidget {
 public:
  explicit ClickablePicture(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) {
      QAccessibleWidget::doAction(name);
      return;
    }
    if (const auto* picture = static_cast<TClickPicture*>(widget()); picture->OnClick)
      guarded(picture->OnClick);
  }
};

class GaugeInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeInterface(TGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // The value as the gauge shows it, for readers that say a text rather than a number.
    if (t == QAccessible::Value) return QString::number(gauge()->percent()) + '%';
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return gauge()->Progress(); }
  void setCurrentValue(const QVariant&) override {}  // a gauge shows progress, takes none
  QVariant maximumValue() const override { return gauge()->MaxValue(); }
  QVariant minimumValue() const override { return gauge()->MinValue(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  TGauge* gauge() const { return static_cast<TGauge*>(widget()); }
};

#ifndef Q_OS_WIN
// Qt names a drop-down list by its text on Linux, where a label would point at it: a list
// with no label would be read as "/var/log/mailer.log", never as what it is for. Here its
// name is its accessible name, its value the selected path, as Qt gives them on Windows;
// its child, its open and close actions and its states are those of Qt's own.
class PathComboInterface : public QAccessibleWidget {
 public:
  explicit PathComboInterface(TPathComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->currentText();
    if (t == QAccessible::Name && !box()->accessibleName().isEmpty())
      return box()->accessibleName();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }

  // The list that opens: one child, as Qt's own drop-down has.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == box()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) {
      QAccessibleWidget::doAction(name);
      return;
    }
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

 private:
  TPathComboBox* box() const { return static_cast<TPathComboBox*>(widget()); }
};
#endif

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
  if (auto* gauge = qobject_cast<TGauge*>(object)) return new GaugeInterface(gauge);
#ifndef Q_OS_WIN
  if (auto* box = qobject_cast<TPathComboBox*>(object)) return new PathComboInterface(box);
#endif
  if (auto* picture = qobject_cast<TClickPicture*>(object)) return new ClickablePicture(picture);
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&makeInterface);
    return true;
  }();
  (void)installed;
}

TClickPicture::TClickPicture(QWidget* parent) : QLabel(parent) {
  installAccessibleInterfaces();
}

void TClickPicture::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    guarded(OnClick);
}

}  // namespace karvex
