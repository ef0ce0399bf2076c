#include "platform/qt/path_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include "platform/qt/accessible.h"
#include "platform/qt/plain_text.h"

namespace karvex {

TPathComboBox::TPathComboBox(QWidget* parent) : QComboBox(parent) {
  installAccessibleInterfaces();
  view()->setTextElideMode(Qt::ElideMiddle);
  connect(this, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { setToolTip(plainToolTip(text)); });
}

QRect TPathComboBox::textField() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString TPathComboBox::shownText() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, textField().width());
}

void TPathComboBox::hidePopup() {
  // A pick hides the list just before it raises the activation.
  pickedFromList_ = true;
  QTimer::singleShot(0, this, [this] { pickedFromList_ = false; });
  QComboBox::hidePopup();
}

void TPathComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = shownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace karvex
