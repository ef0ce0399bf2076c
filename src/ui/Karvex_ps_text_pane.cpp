// The session's text below the grid: hidden at first (the window is then exactly as
// designed); shown, it takes the lower part of the grid's own area, follows the current row
// and marks the search's matches. Its height is stored as TextPane, 0 while hidden.

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/fonts.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "ui/Karvex_ps.h"
#include "ui/text_search.h"
#include "ui/text_zoom.h"

namespace karvex {

namespace {

constexpr const char* kTextPaneValue = "TextPane";
// The grid keeps at least its header and a few rows above the pane.
constexpr int MinGridHeight = 60;
constexpr int MinPaneHeight = 30;

// The bar between the grid and the pane: dragged, it moves their border.
class PaneHandle : public QWidget {
 public:
  explicit PaneHandle(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitVCursor);
    setObjectName("TextPaneHandle");
  }
  std::function<void(int dy)> OnDrag;
  std::function<void()> OnDrop;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->globalPosition().toPoint().y();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (pressedAt_ < 0 || !OnDrag) return;
    const int y = event->globalPosition().toPoint().y();
    guarded([&] { OnDrag(y - pressedAt_); });
    pressedAt_ = y;
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (pressedAt_ >= 0 && OnDrop) guarded([&] { OnDrop(); });
    pressedAt_ = -1;
  }

 private:
  int pressedAt_ = -1;
};

}  // namespace

void TKarvex::setupTextPane() {
  TextPane = new QPlainTextEdit(this);
  TextPane->setObjectName("TextPane");
  TextPane->setAccessibleName("Session text");
  TextPane->setReadOnly(true);
  TextPane->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextPane->setWordWrapMode(QTextOption::NoWrap);
  TextPane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  const auto zoomText = [this] {
    TextPane->setFont(makeFont("Courier", TextZoom::instance().scaled(11)));
  };
  zoomText();
  connect(&TextZoom::instance(), &TextZoom::changed, TextPane, zoomText);
  TextPane->hide();
  auto* handle = new PaneHandle(this);
  handle->OnDrag = [this](int dy) {
    paneHeight_ = std::max(MinPaneHeight, textPaneHeight() - dy);
    FormResize();
  };
  handle->OnDrop = [this] { storeTextPane(); };
  handle->hide();
  paneHandle_ = handle;
  setTabOrder(List1, TextPane);
  setTabOrder(TextPane, OkBut);

  auto* paneTimer = new QTimer(this);
  paneTimer->setSingleShot(true);
  connect(paneTimer, &QTimer::timeout, this, [this] { guarded([&] { showPaneText(); }); });
  // Every change of what the current row shows comes here, and is shown once.
  schedulePaneText_ = [this, paneTimer] {
    if (textPaneShown()) paneTimer->start(0);
  };
  connect(List1, &TStringGrid::rowChanged, this, [this] { schedulePaneText_(); });
  connect(this, &TKarvex::sessionsChanged, this, [this] { schedulePaneText_(); });

  showPane_ = new QAction("Show session te&xt", this);
  showPane_->setObjectName("ShowSessionText");
  showPane_->setCheckable(true);
  showPane_->setShortcut(QKeySequence(Qt::Key_F6));
  connect(showPane_, &QAction::triggered, this,
          [this](bool on) { guarded([&] { setTextPaneShown(on); }); });
  addAction(showPane_);

  int stored = 0;
  try {
    TRegistry registry;
    if (registry.OpenKey(kSettingsKey, false) && registry.ValueExists(kTextPaneValue))
      stored = registry.ReadInteger(kTextPaneValue);
  } catch (const ERegistryException&) {
    // A value of another type reads as none: the pane stays hidden.
  }
  if (stored > 0) {
    paneHeight_ = std::max(MinPaneHeight, stored);
    showTextPane(true);
  }
}

void TKarvex::addTextPaneEntry(QMenu& menu) {
  menu.addAction(showPane_);
}

bool TKarvex::textPaneShown() const {
  return TextPane != nullptr && !TextPane->isHidden();
}

int TKarvex::paneSpace(int area) const {
  if (!textPaneShown()) return 0;
  const int room = std::max(0, area - MinGridHeight - PaneHandleHeight);
  return std::min(paneHeight_, room) + PaneHandleHeight;
}

void TKarvex::layoutTextPane(int width, int area) {
  if (!textPaneShown()) return;
  const int space = paneSpace(area);
  const int top = area - space;
  paneHandle_->setGeometry(0, top, width, PaneHandleHeight);
  TextPane->setGeometry(0, top + PaneHandleHeight, width, space - PaneHandleHeight);
}

void TKarvex::showTextPane(bool on) {
  TextPane->setVisible(on);
  paneHandle_->setVisible(on);
  showPane_->setChecked(on);
  FormResize();
  if (on) {
    showPaneText();
  } else {
    TextPane->clear();
    paneText_.clear();
    if (TextPane->hasFocus() || focusWidget() == TextPane) List1->setFocus();
  }
}

void TKarvex::setTextPaneShown(bool on) {
  showTextPane(on);
  storeTextPane();
}

void TKarvex::storeTextPane() {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, true);
  registry.WriteInteger(kTextPaneValue, textPaneShown() ? paneHeight_ : 0);
}

void TKarvex::showPaneText() {
  if (!textPaneShown()) return;
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(std::max(List1->Row(), 0)));
  if (!k || *k >= sessionCount(FOffsets) || !openedLog_.stream) {
    TextPane->clear();
    paneText_.clear();
    return;
  }
  // The same text as the raw viewer's.
  const QString shown = sessionLogText(*k);
  // The same text again (a search ended, the log grew elsewhere) keeps its place in view.
  if (shown != paneText_ || TextPane->document()->isEmpty()) {
    TextPane->setPlainText(shown);
    paneText_ = shown;
  }
  // The matches marked as the selection is, the first one in view.
  QList<QTextEdit::ExtraSelection> marks;
  if (TextMatches* marked = markedSearch(); marked != nullptr) {
    for (const text::SessionMatcher::Span& span : marked->matcher->spans(shown)) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = QTextCursor(TextPane->document());
      mark.cursor.setPosition(static_cast<int>(span.start));
      mark.cursor.setPosition(static_cast<int>(span.start + span.length), QTextCursor::KeepAnchor);
      mark.format.setBackground(TextPane->palette().color(QPalette::Highlight));
      mark.format.setForeground(TextPane->palette().color(QPalette::HighlightedText));
      marks << mark;
    }
  }
  TextPane->setExtraSelections(marks);
  if (!marks.isEmpty()) {
    QTextCursor at = marks.front().cursor;
    at.setPosition(at.selectionStart());
    TextPane->setTextCursor(at);
    TextPane->ensureCursorVisible();
  }
}

}  // namespace karvex
