// The raw viewer of the current row's session: Button1, or Enter or Space in the grid.

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <algorithm>
#include <cstddef>
#include <string>

#include "log/log_change.h"
#include "log/session_bytes.h"
#include "log/session_index.h"
#include "platform/file_stream.h"
#include "platform/qt/message_box.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_ps2.h"
#include "ui/text_search.h"

namespace karvex {

QString TKarvex::sessionLogText(std::size_t k) const {
  const Offset start = FOffsets[k];
  const auto length = static_cast<std::size_t>(FOffsets[k + 1] - start);
  // The text ends at the first zero byte, wherever it lies; nothing after it is kept.
  const std::string bytes = readSessionText(
      [this](Offset at, char* buffer, std::size_t count) {
        return openedLog_.stream->ReadAt(at, buffer, count);
      },
      start, length);
  return logText(bytes);
}

void TKarvex::Button1Click() {
  // The row's own session, also when a filter shows only some of them.
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(std::max(List1->Selection().Top, 0)));
  if (!k || *k >= sessionCount(FOffsets) || !openedLog_.stream) return;

  // The offsets speak of the file as it was indexed: another file under the name, or the
  // same one cut short, would show another text for the row without a word.
  if (const LogChange change = shownLogChange(); change != LogChange::None) {
    offerReload(change);
    return;
  }
  const QString shown = sessionLogText(*k);
  Form1->Memo1->setPlainText(shown);
  // Opened from a search, the first match is selected and scrolled to.
  if (TextMatches* marked = markedSearch(); marked != nullptr) {
    const std::vector<text::SessionMatcher::Span> spans = marked->matcher->spans(shown);
    if (!spans.empty()) {
      QTextCursor cursor(Form1->Memo1->document());
      cursor.setPosition(static_cast<int>(spans.front().start));
      cursor.setPosition(static_cast<int>(spans.front().start + spans.front().length),
                         QTextCursor::KeepAnchor);
      Form1->Memo1->setTextCursor(cursor);
      Form1->Memo1->ensureCursorVisible();
    }
  }
  Form1->ShowModal();
}

bool TKarvex::offerReload(LogChange change) {
  const QString what =
      change == LogChange::Shorter ? QString("became shorter") : QString("was replaced or removed");
  const QString text =
      "The log file " + loadedFile_ + " " + what + " after it was loaded.\n\nLoad it again?";
  if (MessageBoxA(this, text, "Karvex", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  focusGridAfterLoad_ = true;
  ComboBox1Change();
  return true;
}

void TKarvex::List1KeyPress(char& Key) {
  if (Key == '\r' || Key == ' ') Button1Click();
}

}  // namespace karvex
