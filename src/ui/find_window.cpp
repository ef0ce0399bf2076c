#include "ui/find_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/app_errors.h"
#include "platform/qt/fonts.h"
#include "platform/qt/plain_text.h"

namespace karvex {

TFindForm::TFindForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FindForm");
  setWindowTitle("Find");
  setFont(makeFont("MS Sans Serif", 11));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setAccessibleName("Text to find");
  Edit1->setPlaceholderText("Address, date or time");
  CheckBox1 = new QCheckBox("in the session's text", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("Regular expression", this);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox3 = new QCheckBox("Match case", this);
  CheckBox3->setObjectName("CheckBox3");
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);  // it repeats what was typed or pasted
  // A pattern's error is longer than the window is wide: the line wraps, and the window
  // grows to show it whole.
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(Margin, Margin, Margin, Margin);
  layout->setSpacing(4);
  layout->addWidget(Edit1);
  layout->addWidget(CheckBox1);
  auto* how = new QHBoxLayout;
  how->setSpacing(12);
  how->addWidget(CheckBox2);
  how->addWidget(CheckBox3);
  how->addStretch();
  layout->addLayout(how);
  layout->addWidget(Label1, 1);
  fitStatus();
  setFocusProxy(Edit1);
  // A new query is a new search: what was said of the old one no longer holds.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { setStatus({}); });
  for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
    connect(box, &QCheckBox::toggled, this, [this] { setStatus({}); });
}

QString TFindForm::text() const {
  return Edit1->text();
}

TextQuery TFindForm::query() const {
  return {
      .text = Edit1->text(), .regex = CheckBox2->isChecked(), .matchCase = CheckBox3->isChecked()};
}

bool TFindForm::inSessionText() const {
  return CheckBox1->isChecked();
}

void TFindForm::setStatus(const QString& status) {
  Label1->setText(status);
  // The whole of a status two lines cannot hold (a long pattern's error).
  Label1->setToolTip(status.isEmpty() ? QString() : plainToolTip(status));
  fitStatus();
}

void TFindForm::fitStatus() {
  // Two lines at least, so that the window keeps its size for the usual statuses.
  const int lines = 2 * Label1->fontMetrics().lineSpacing();
  Label1->setMinimumHeight(0);  // the height its text needs, not the last one's
  Label1->setMinimumHeight(std::max(lines, Label1->heightForWidth(Width - 2 * Margin)));
  setFixedSize(Width, sizeHint().height());
  // Grown downwards near the screen's bottom edge, it would leave its lower part off the
  // screen: it moves up as far as it grew past the edge.
  if (isVisible() && screen() != nullptr) {
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.bottom() > area.bottom())
      move(x(), std::max(area.top(), y() - (frame.bottom() - area.bottom())));
  }
}

QString TFindForm::status() const {
  return Label1->text();
}

void TFindForm::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Escape:
      close();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
      if (OnFind) guarded([&] { OnFind(!(event->key() == Qt::Key_F3 && shift)); });
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

QString invalidPatternMessage(const QString& pattern, const QString& reason, long long at) {
  return "Not a valid regular expression: " + pattern + ": " + reason + " at character " +
         QString::number(at);
}

}  // namespace karvex
