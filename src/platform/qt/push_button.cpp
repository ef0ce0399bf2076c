#include "platform/qt/push_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace karvex {

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  if (enter && held == Qt::NoModifier && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void TButton::paintEvent(QPaintEvent* /*event*/) {
  // As the style paints a button, but for the caption's rect: the style clips the caption
  // to its contents rect, which the designed height and the theme's margins leave shorter
  // than a line of the font (Windows' style: "Setup" lost its descender at every DPI). It
  // grows to the line, about the same centre, and stays inside the button.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  QStyleOptionButton caption = option;
  caption.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const int missing = option.fontMetrics.height() - caption.rect.height();
  if (missing > 0)
    caption.rect = caption.rect.adjusted(0, -missing / 2, 0, missing - missing / 2) & rect();
  painter.drawControl(QStyle::CE_PushButtonLabel, caption);
  if ((option.state & QStyle::State_HasFocus) != 0) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace karvex
