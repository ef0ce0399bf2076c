#include "platform/qt/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <utility>

#include "platform/qt/app_errors.h"
#include "platform/qt/gauge.h"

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

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
  if (auto* gauge = qobject_cast<TGauge*>(object)) return new GaugeInterface(gauge);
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
