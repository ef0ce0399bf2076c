#include "ui/find_window.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include "platform/qt/app_errors.h"
#include "platform/qt/fonts.h"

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
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);  // it repeats what was typed or pasted
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(Edit1);
  layout->addWidget(CheckBox1);
  layout->addWidget(Label1);
  setFixedSize(280, 80);
  setFocusProxy(Edit1);
  // A new text is a new search: what was said of the old one no longer holds.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { setStatus({}); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { setStatus({}); });
}

QString TFindForm::text() const {
  return Edit1->text();
}

bool TFindForm::inSessionText() const {
  return CheckBox1->isChecked();
}

void TFindForm::setStatus(const QString& status) {
  Label1->setText(status);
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

}  // namespace karvex
