// The text the grid shows, from any bytes: the input's first byte picks one of the code
// pages the grid offers, the rest is taken both as one cell's text and as a session whose
// cells are made as the window makes them. Each text is decoded, its direction marks and
// zero-width characters written out, and given the tooltip a clipped cell gives. A broken
// promise of any of these steps aborts.

#include <QApplication>
#include <QTextDocument>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/grid_columns.h"
#include "log/session_cutter.h"
#include "log/session_parser.h"
#include "platform/convert.h"
#include "platform/exceptions.h"
#include "platform/format_controls.h"
#include "platform/qt/fonts.h"
#include "platform/qt/plain_text.h"
#include "platform/qt/string_grid.h"
#include "text/text_decoder.h"

namespace {

using karvex::text::TextDecoder;

// The code pages of the grid's menu.
constexpr std::array<const char*, 5> kCodePages{"Windows-1251", "CP866", "KOI8-R", "ISO-8859-1",
                                                "UTF-8"};

struct World {
  std::unique_ptr<QApplication> app;
  std::vector<std::unique_ptr<TextDecoder>> decoders;
  std::unique_ptr<karvex::TStringGrid> grid;
};

// Never destroyed: the fuzzer ends with exit(), after which Qt's own statics are gone
// before an application object could be.
World& world() {
  static World& w = *std::make_unique<World>().release();
  return w;
}

void check(bool promise) {
  if (!promise) std::abort();
}

std::size_t codePoints(const QString& s) {
  std::size_t n = 0;
  for (qsizetype i = 0; i < s.size(); ++i)
    if (!s[i].isLowSurrogate()) ++n;
  return n;
}

// What a reader of the tooltip sees: a rich text as its document shows it (a tooltip
// takes a text for rich text as Qt::mightBeRichText does).
QString seen(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}
// The rich text lays out white space as it does (a tab as spaces, a carriage return as a
// space, no-break spaces, paragraphs): the characters are compared, each run of white
// space as one space.
QString normalised(const QString& s) {
  return s.simplified();
}

void checkText(TextDecoder& decoder, bool oneCharPerByte, std::string_view bytes) {
  const QString decoded = decoder.decode(bytes);
  check(decoded.isValidUtf16());
  if (oneCharPerByte) check(codePoints(decoded) == bytes.size());
  // The report's fast path and the windows' decoding give the same text.
  const QByteArray utf8 = decoded.toUtf8();
  std::string scratch;
  check(decoder.utf8(bytes, scratch) == std::string_view(utf8.constData(), utf8.size()));
  check(decoder.toUtf8(bytes) == std::string_view(utf8.constData(), utf8.size()));

  // Every mark written out as "<U+XXXX>", eight characters for one, nothing else changed.
  const QString shown = karvex::visibleControls(decoded);
  qsizetype marks = 0;
  for (const QChar c : decoded) marks += karvex::isHiddenFormatControl(c.unicode()) ? 1 : 0;
  check(shown.size() == decoded.size() + 7 * marks);
  for (const QChar c : shown) check(!karvex::isHiddenFormatControl(c.unicode()));
  check(karvex::visibleControls(shown) == shown);

  // A cell whose text does not show whole says it in its tooltip, as it is.
  const karvex::TStringGrid& grid = *world().grid;
  for (int col = 0; col < grid.ColCount(); ++col) {
    const QString tip = grid.clippedTextHint(col, shown);
    if (shown.isEmpty() || grid.textFits(col, shown)) {
      check(tip.isEmpty());
    } else {
      check(!tip.isEmpty());
      check(normalised(seen(tip)) == normalised(shown));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  World& w = world();
  w.app = std::make_unique<QApplication>(*argc, *argv);
  for (const char* name : kCodePages) {
    w.decoders.push_back(std::make_unique<TextDecoder>(name));
    check(w.decoders.back()->isValid());
  }
  // Columns from a pixel wide to past any text of the input, in the grid's font.
  w.grid = std::make_unique<karvex::TStringGrid>();
  w.grid->setFont(karvex::makeFont("MS Sans Serif", 11, true));
  w.grid->setColCount(4);
  const std::array<int, 4> widths{1, 30, 185, 4000};
  for (int c = 0; c < 4; ++c) w.grid->setColWidths(c, widths[static_cast<std::size_t>(c)]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t page = data[0] % kCodePages.size();
  TextDecoder& decoder = *world().decoders[page];
  const bool oneCharPerByte = std::string_view(kCodePages[page]) != "UTF-8";
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkText(decoder, oneCharPerByte, bytes);

  // The cells of the session these bytes make.
  std::vector<std::string_view> lines;
  const karvex::SessionCut cut = karvex::cutSession(bytes, lines);
  static const karvex::FormatSettings fs;
  karvex::RecordArena arena;
  karvex::TRec rec;
  rec.Failed = cut.failed;
  try {
    karvex::ParseSession(lines, rec, fs, arena);
  } catch (const karvex::EConvertError&) {
  }
  for (std::size_t c = karvex::ColDate; c < karvex::kGridColumns; ++c)
    checkText(decoder, oneCharPerByte, karvex::gridCell(rec, c));
  return 0;
}
