#include "ui/Karvex_ps3.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/app_errors.h"
#include "platform/qt/bitmap.h"
#include "platform/qt/push_button.h"
#include "platform/qt/shell_execute.h"
#include "platform/qt/tool_window.h"

namespace karvex {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner) : TToolDialog(owner, "Form2", "About", {371, 89}, {223, 203}) {
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(24, 27, 33, 38);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(pictureWithoutBackground("LOGO"));

  auto label = [&](const char* name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(left, top);
    l->adjustSize();
    return l;
  };
  Label1 = label("Label1", "Karvex " KARVEX_VERSION " by Mirela Tovarny", 112, 16);
  QFont bold = font();
  bold.setBold(true);
  Label1->setFont(bold);
  Label1->adjustSize();
  Label2 = label("Label2", "E-Mail:", 112, 41);
  // Right of "E-Mail:"; a substitute font wider than the designed one moves it along.
  Label4 = label("Label4", "mirela.tovarny@quillbeck.example",
                 std::max(147, Label2->geometry().right() + 4), 40);
  QFont link = font();
  link.setUnderline(true);
  Label4->setFont(link);
  QPalette linkPalette = Label4->palette();
  linkPalette.setColor(QPalette::WindowText, Qt::blue);
  Label4->setPalette(linkPalette);
  // Without its own role the label would draw with the button-face window's text colour.
  Label4->setForegroundRole(QPalette::WindowText);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->adjustSize();
  Label4->installEventFilter(this);
  Label3 = label("Label3", "Quillnet: 311.42", 112, 62);

  Button1 = new TButton("&Close", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(261, 55, 97, 25);
  // A substitute face taller or wider than the designed one (at a DPI above 96, or where the
  // designed face is missing) would put the address under the button or past the window's
  // edge: the button then moves down below the labels it would cover, and the window grows
  // to hold the labels and the button with the designed margins.
  const QLabel* labels[] = {Label1, Label2, Label3, Label4};
  for (bool moved = true; moved;) {
    moved = false;
    for (const QLabel* l : labels)
      if (l->geometry().intersects(Button1->geometry())) {
        Button1->move(Button1->x(), l->geometry().bottom() + 3);
        moved = true;
      }
  }
  int right = Button1->geometry().right();
  for (const QLabel* l : labels) right = std::max(right, l->geometry().right());
  const QSize designed = size();
  setFixedSize(std::max(designed.width(), right + 1 + 13),
               std::max(designed.height(), Button1->geometry().bottom() + 1 + 9));
  connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
}

// Clears the global pointer only if it refers to this window, so destroying another instance
// leaves it intact.
TForm2::~TForm2() {
  if (Form2 == this) Form2 = nullptr;
}

// The visible text is also the recipient, so changing the label changes where the mail goes.
void TForm2::Label4Click() {
  ShellExecuteA(this, "open", "mailto:" + Label4->text());
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Qt sends the release to the label that took the press even if the pointer has since left it,
    // so dragging off cancels the click.
    if (mouse->button() == Qt::LeftButton && Label4->rect().contains(mouse->position().toPoint())) {
      guarded([&] { Label4Click(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace karvex
