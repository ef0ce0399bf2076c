#include "ui/Karvex_ps2.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "platform/qt/app_errors.h"
#include "platform/qt/fonts.h"
#include "platform/qt/push_button.h"
#include "platform/qt/typed_char.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "ui/stored_integers.h"
#include "ui/text_zoom.h"

namespace karvex {

TForm1* Form1 = nullptr;

namespace {

constexpr char kEsc = 27;

}  // namespace

TForm1::TForm1(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName("Form1");
  setWindowTitle("Log");
  setFont(makeFont("MS Sans Serif", 11));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  setSizeGripEnabled(false);
  move(DesignLeft, DesignTop);
  resize(DesignWidth, DesignHeight);
  frame_ = new WindowFrame(this, {MinimumWidth, MinimumHeight});

  Button1 = new TButton("CLOSE", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(0, 232, 489, ButtonHeight);
  Button1->setFont(makeFont("Palatino Linotype", 13, true));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setAccessibleName("Session text");
  Memo1->setGeometry(0, 0, 489, 229);
  Memo1->setFrameStyle(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setWordWrapMode(QTextOption::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The session's text at the text zoom; 11 pixels as designed.
  const auto zoomText = [this] {
    Memo1->setFont(makeFont("Courier", TextZoom::instance().scaled(11)));
  };
  zoomText();
  connect(&TextZoom::instance(), &TextZoom::changed, this, zoomText);
  addTextZoomKeys(this);
  // Read-only still lets the user select and copy the text with the keyboard.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  QPalette memoPalette = Memo1->palette();
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
  Memo1->setPalette(memoPalette);

  setTabOrder(Button1, Memo1);
  Button1->installEventFilter(this);
  Memo1->installEventFilter(this);
  connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });

  FormResize();
  guarded([&] { FormCreate(); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormKeyPress(char& Key) {
  if (Key == kEsc) close();
}

void TForm1::FormResize() {
  const int cw = width();
  const int ch = height();
  const int b = Button1->height();
  Button1->move(Button1->x(), ch - b);
  Memo1->resize(Memo1->width(), ch - b - 2);
  Button1->resize(cw, Button1->height());
  Memo1->resize(cw, Memo1->height());
}

void TForm1::FormCreate() {
  // The stored values are fitted before the window takes any of them: a place far off the
  // screen with the window's width added overflows the window's own geometry. Whatever was
  // read, also when a read fails half-way, ends on the screen.
  struct Fit {
    TForm1* form;
    QPoint corner;
    QSize size;
    ~Fit() { form->placeOnScreen(corner, size); }
  } fit{this, {Left(), Top()}, {Width(), Height()}};
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  if (registry.ValueExists("left")) fit.corner.setX(registry.ReadInteger("left"));
  if (registry.ValueExists("top")) fit.corner.setY(registry.ReadInteger("top"));
  if (registry.ValueExists("width")) fit.size.setWidth(registry.ReadInteger("width"));
  if (registry.ValueExists("height")) fit.size.setHeight(registry.ReadInteger("height"));
}

void TForm1::FormClose() {
  storeIntegers(false,
                {{"left", Left()}, {"top", Top()}, {"height", Height()}, {"width", Width()}});
}

// Every way of closing ends here: the button, Esc and the close box.
void TForm1::done(int result) {
  // A geometry that cannot be stored is reported, and the viewer closes all the same.
  guarded([&] { FormClose(); });
  QDialog::done(result);
}

void TForm1::reject() {
  done(2);
}

int TForm1::Left() const {
  return frame_->outerPos().x();
}
int TForm1::Top() const {
  return frame_->outerPos().y();
}
int TForm1::Width() const {
  return frame_->outerSize().width();
}
int TForm1::Height() const {
  return frame_->outerSize().height();
}

void TForm1::placeOnScreen(QPoint corner, QSize size) {
  const QRect fitted = frame_->fittedToScreen(corner, size);
  frame_->setOuterPos(fitted.topLeft());
  frame_->setOuterSize(fitted.size());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  guarded([&] { FormResize(); });
}

bool TForm1::keyPressed(QKeyEvent* event) {
  std::optional<char> key = typedChar(*event);
  if (!key) return false;
  const bool wasVisible = isVisible();
  guarded([&] { FormKeyPress(*key); });
  return wasVisible && !isVisible();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  keyPressed(event);
  // Esc is FormKeyPress's alone; the dialog's own Esc would close a second time.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The controls' own key presses (the window sees them only when they pass them on).
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Button1 || watched == Memo1) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (keyPressed(key)) return true;
    // Already handled here: the window must not see it again.
    if (key->key() == Qt::Key_Escape) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace karvex
