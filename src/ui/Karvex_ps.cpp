#include "ui/Karvex_ps.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "log/grid_columns.h"
#include "log/log_follow.h"
#include "log/session_index.h"
#include "platform/allocator.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/qt/accessible.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/colors.h"
#include "platform/qt/fixed_height_items.h"
#include "platform/qt/fonts.h"
#include "platform/qt/gauge.h"
#include "platform/qt/message_box.h"
#include "platform/qt/plain_text.h"
#include "platform/qt/push_button.h"
#include "ui/Karvex_Gauge.h"
#include "ui/Karvex_ps3.h"
#include "ui/code_page.h"
#include "ui/stats_window.h"
#include "ui/text_search.h"
#include "ui/text_zoom.h"

namespace karvex {

TKarvex* Karvex = nullptr;

namespace {

constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kGreen = 0x000FB530;

// Column 4 (the address) takes what the others leave on every resize.
constexpr std::array<int, kGridColumns> kColumnWidths{15, 15, 75, 58, 185, 72, 20, 20, 41, 44};

QString title(std::size_t column) {
  return QString::fromUtf8(kGridTitles[column]);
}

// What the grid must show whole in the widths it was designed for, whichever face stands in
// for its own: every title, and the widest date, time, duration, count and speed of an
// ordinary log (a wider number widens its column). Texts are drawn 2 pixels right of a
// cell's left edge, and a title stays inside the header's raised edge. The titles have a
// font of their own, so that a face too wide for a title alone keeps its size and weight in
// the rows.
// The designed width of column c at the text zoom.
int columnWidth(std::size_t c) {
  return TextZoom::instance().scaled(kColumnWidths[c]);
}

std::vector<FitText> titleTexts() {
  std::vector<FitText> texts;
  texts.reserve(kGridColumns);
  for (std::size_t c = 0; c < kGridColumns; ++c) texts.push_back({title(c), columnWidth(c) - 3});
  return texts;
}

std::vector<FitText> rowTexts() {
  std::vector<FitText> texts;
  for (const char* month :
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    texts.push_back({QString("28 %1 2026").arg(QLatin1String(month)), columnWidth(ColDate) - 2});
  texts.push_back({"23:59:59", columnWidth(ColTime) - 2});
  texts.push_back({"99:59:59", columnWidth(ColDuration) - 2});
  texts.push_back({"99", columnWidth(ColReceived) - 2});
  texts.push_back({"99", columnWidth(ColSent) - 2});
  texts.push_back({"65535", columnWidth(ColReceivedCps) - 2});
  texts.push_back({"65535", columnWidth(ColSentCps) - 2});
  return texts;
}

}  // namespace

QString TKarvex::openFailureNote(const QString& name, OpenFailure failure,
                                 const std::string& reason) {
  if (name.isEmpty()) return QStringLiteral("no log file chosen: add one with Setup");
  QString why;
  switch (failure) {
    case OpenFailure::NotFound:
      why = QStringLiteral("not found");
      break;
    case OpenFailure::NoPermission:
      why = QStringLiteral("no permission");
      break;
    case OpenFailure::Folder:
      why = QStringLiteral("a folder");
      break;
    case OpenFailure::NotRegular:
      why = QStringLiteral("not a regular file");
      break;
    case OpenFailure::Other:
      why = QString::fromStdString(reason);
      if (!why.isEmpty()) why[0] = why[0].toLower();
      break;
  }
  return "cannot open " + name + ": " + why;
}

QString TKarvex::logText(std::string_view bytes) {
  return decodeLogText(bytes);
}

QString TKarvex::shownText(std::string_view bytes) {
  return visibleControls(decodeLogText(bytes));
}

TKarvex::TKarvex(QWidget* parent) : TKarvex(QStringList(), parent) {}

TKarvex::TKarvex(const QStringList& openedFiles, QWidget* parent)
    : QWidget(parent, Qt::Window),
      openedFiles_(openedFiles),
      formatSettings_(FormatSettings::fromUserLocale()) {
  setObjectName("Karvex");
  setWindowTitle("Karvex");
  setWindowIcon(QIcon(resourcePath("ICON")));
  setFont(makeFont("MS Sans Serif", 11));

  List1 = new TStringGrid(this);
  List1->setObjectName("List1");
  List1->setGeometry(0, 0, 561, 265);
  List1->setColCount(GridColumnCount);
  List1->setRowCount(2);
  List1->setFixedRows(1);
  QPalette gridPalette = List1->palette();
  gridPalette.setColor(QPalette::Base, Qt::black);
  List1->setPalette(gridPalette);
  List1->OnDrawCell = [this](int col, int row, const QRect& rect, TGridDrawState state) {
    List1DrawCell(col, row, rect, state);
  };
  List1->OnCellText = [this](int col, int row) { return rowText(col, row); };
  List1->OnCellHint = [this](int col, int row) { return cellHint(col, row); };
  List1->setAccessibleName("Sessions");
  List1->OnAccessibleText = [this](int col, int row) { return accessibleCellText(col, row); };
  List1->OnRowDescription = [this](int row) { return rowOutcome(row); };
  List1->OnKeyPress = [this](char& key) { guarded([&] { List1KeyPress(key); }); };
  List1->OnDblClick = [this] { guarded([&] { Button1Click(); }); };

  const QFont buttonFont = makeFont("Palatino Linotype", 13, true);
  auto button = [&](const char* name, const char* caption, int left) {
    auto* b = new TButton(QString::fromLatin1(caption), this);
    b->setObjectName(name);
    b->setGeometry(left, 272, 73, 21);
    b->setFont(buttonFont);
    return b;
  };
  OkBut = button("OkBut", "&OK", 402);
  Button1 = button("Button1", "&LOG", 324);
  bSetup = button("bSetup", "&Setup", 245);
  connect(OkBut, &QPushButton::clicked, this, [this] { guarded([&] { OkButClick(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
  connect(bSetup, &QPushButton::clicked, this, [this] { guarded([&] { bSetupClick(); }); });

  ComboBox1 = new TPathComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(false);
  ComboBox1->setItemDelegate(new FixedHeightItems(13, ComboBox1));
  ComboBox1->setGeometry(48, 272, 126, 21);
  ComboBox1->setAccessibleName("Log file");  // it has no label of its own
  // activated, not currentIndexChanged: a selection set from code must not reload.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    // A pick in the open list is a log to look at: the grid takes the keys after it. A key
    // on the closed list (stepping through the logs) leaves the focus there.
    if (ComboBox1->pickedFromList()) focusGridAfterLoad_ = true;
    guarded([&] { ComboBox1Change(); });
  });
  ComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ComboBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { logListMenu()->popup(ComboBox1->mapToGlobal(at)); });

  auto* logo = new TClickPicture(this);
  logo->OnClick = [this] { Image1Click(); };
  Image1 = logo;
  Image1->setObjectName("Image1");
  Image1->setAccessibleName("About");
  Image1->setGeometry(4, 267, 37, 33);
  Image1->setPixmap(pictureWithoutBackground("LOGO"));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->setToolTip("? About ?");
  // F1 as well as the logo, for a keyboard alone.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { guarded([&] { Image1Click(); }); });

  setTabOrder(List1, OkBut);
  setTabOrder(OkBut, Button1);
  setTabOrder(Button1, ComboBox1);
  setTabOrder(ComboBox1, bSetup);

  TextZoom::instance().reload();
  zoomGrid();
  connect(&TextZoom::instance(), &TextZoom::changed, this,
          [this] { guarded([&] { zoomGrid(); }); });
  addTextZoomKeys(this);
  resize(571, 343);
  frame_ = new WindowFrame(this, {423, 120});
  setAcceptDrops(true);
  // Several rows can be selected for a copy; the current row alone is what LOG opens.
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  setupTextPane();
  setupGridMenu();
  setupStatistics();
  setupFollow();

  guarded([&] { FormCreate(); });
}

TKarvex::~TKarvex() {
  cancelTextSearch();  // its threads read the open log
  if (Karvex == this) Karvex = nullptr;
}

// The grid's fonts, rows and columns at the text zoom; at 100 as designed. A number wider
// than its column widens it again, and column 4 takes what is left.
void TKarvex::zoomGrid() {
  const TextZoom& zoom = TextZoom::instance();
  List1->setDefaultRowHeight(zoom.scaled(15));
  List1->setFont(fittingFont(TCanvas::drawingFont(makeFont("MS Sans Serif", zoom.scaled(11), true)),
                             rowTexts()));
  List1->setFixedFont(fittingFont(List1->font(), titleTexts()));
  for (int c = 0; c < GridColumnCount; ++c)
    List1->setColWidths(c, columnWidth(static_cast<std::size_t>(c)));
  unwidened_ = {};
  fitNumberColumns();
  // A window not shown yet is laid out when it shows.
  if (isVisible()) FormResize();
}

void TKarvex::FormCreate() {
  auto glyph = [](const char* resource) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName(resource);
    bitmap->setTransparent(true);
    bitmap->setTransparentColor(Qt::black);
    return bitmap;
  };
  FFailGlyph = glyph("W1");
  FFailSelGlyph = glyph("W3");
  FPwdGlyph = glyph("W2");

  for (int c = 0; c < GridColumnCount; ++c) {
    List1->setCells(c, 0, title(static_cast<std::size_t>(c)));
    List1->setColWidths(c, columnWidth(static_cast<std::size_t>(c)));
  }
  unwidened_ = {};
  List1->setFontColor(fromTColor(0x00A0DFE0));
  List1->setFixedColor(fromTColor(0x00999999));

  LoadSettings();
  if (!openedFiles_.isEmpty()) joinRunOnly(openedFiles_);
  IndexSessions();
  LoadSessions();
  afterFullLoad();
}

// --- Size and layout --------------------------------------------------------------

int TKarvex::outerWidth() const {
  return frame_->outerSize().width();
}
int TKarvex::outerHeight() const {
  return frame_->outerSize().height();
}
void TKarvex::setOuterWidth(int w) {
  frame_->setOuterSize({w, outerHeight()});
}
void TKarvex::setOuterHeight(int h) {
  frame_->setOuterSize({outerWidth(), h});
}

void TKarvex::fitOuterSizeToScreen() {
  const QScreen* where = screen();
  const QPoint corner = where != nullptr ? where->availableGeometry().topLeft() : QPoint();
  frame_->setOuterSize(frame_->fittedToScreen(corner, frame_->outerSize()).size());
}

void TKarvex::FormResize() {
  const int cw = width();
  const int ch = height();
  // The session text pane, when shown, takes the lower part of the grid's area.
  List1->setGeometry(0, 0, cw - ButtonGap, ch - 35 - paneSpace(ch - 35));
  layoutTextPane(cw - ButtonGap, ch - 35);

  int others = 0;
  for (int c = 0; c < List1->ColCount(); ++c)
    if (c != ColAddress) others += List1->ColWidths(c);
  int address = List1->ClientWidth() - others - 8;
  // Larger text: the address keeps at least the room it has at 100, zoomed, and the
  // horizontal scroll bar reaches the columns past the window's edge.
  if (const TextZoom& zoom = TextZoom::instance(); zoom.percent() > 100) {
    int designed = 0;
    for (std::size_t c = 0; c < kGridColumns; ++c)
      if (c != ColAddress) designed += kColumnWidths[c];
    address = std::max(address, zoom.scaled(List1->ClientWidth() - designed - 8));
  }
  // Widened numbers take their room from the address only as far as the address keeps
  // what it would have without them (at most its designed width): the heading stays in
  // sight, and the horizontal scroll bar reaches the columns past the window's edge.
  if (std::any_of(unwidened_.begin(), unwidened_.end(), [](int w) { return w > 0; })) {
    int unwidened = others;
    for (std::size_t i = 0; i < unwidened_.size(); ++i)
      if (unwidened_[i] > 0)
        unwidened -= List1->ColWidths(ColReceived + static_cast<int>(i)) - unwidened_[i];
    address =
        std::max(address, std::min(List1->ClientWidth() - unwidened - 8, columnWidth(ColAddress)));
  }
  List1->setColWidths(ColAddress, address);

  bSetup->move(cw - 3 * (ButtonWidth + ButtonGap), ch - ButtonRowOffset);
  Button1->move(cw - 2 * (ButtonWidth + ButtonGap), ch - ButtonRowOffset);
  OkBut->move(cw - ButtonWidth - ButtonGap, ch - ButtonRowOffset);
  ComboBox1->setGeometry(ComboBox1->x(), ch - ButtonRowOffset,
                         cw + ComboBox1->x() - 4 * (ButtonWidth + ButtonGap) - 25,
                         ComboBox1->height());
  Image1->move(Image1->x(), ch - 34);
}

void TKarvex::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded([&] { FormResize(); });
}

void TKarvex::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // The frame's top-left corner is the window's position, so the window stays centred
  // when a frame that becomes known only later is taken off the client area.
  if (const QScreen* where = screen()) {
    const QRect area = where->availableGeometry();
    const QSize outer = frame_->outerSize();
    frame_->setOuterPos({area.left() + (area.width() - outer.width()) / 2,
                         area.top() + (area.height() - outer.height()) / 2});
  }
}

// --- Window events ----------------------------------------------------------------

void TKarvex::OkButClick() {
  close();
}

void TKarvex::Image1Click() {
  Form2->ShowModal();
}

void TKarvex::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TKarvex::FormClose() {
  // A size that cannot be stored is reported, and the window closes all the same.
  guarded([&] { storeSize(); });
  closeStatistics();
  FFailGlyph.reset();
  FFailSelGlyph.reset();
  FPwdGlyph.reset();
  FreeTransfers();
}

void TKarvex::ComboBox1Change() {
  // Hiding the grid hands the keyboard focus on to the next control, OK, where an Enter
  // meant for the grid would end the program: once the grid shows again, the focus is
  // where it was, or on the grid when it was there or the program asked for the load.
  const QPointer<QWidget> focused = focusWidget();
  const bool toGrid = std::exchange(focusGridAfterLoad_, false) || focused == nullptr ||
                      focused == List1 || !List1->isVisible();
  const auto refocus = qScopeGuard([&] {
    if (List1->isVisible())
      (toGrid || focused == nullptr ? static_cast<QWidget*>(List1) : focused.data())->setFocus();
    else if (toGrid || focusWidget() == OkBut)
      ComboBox1->setFocus();  // with no grid, the next log is chosen there
  });
  rowsStale_ = false;
  List1->hide();
  FreeTransfers();
  FOffsets.clear();
  FSessions.clear();
  sessionErrors_.clear();
  // Also when the load fails half-way: what the grid shows has changed all the same.
  const auto announce = qScopeGuard([this] { emit sessionsChanged(0); });
  try {
    IndexSessions();
  } catch (const EReadError& e) {
    // A log that cannot be read shows no sessions, as an empty one does; the message is
    // the error report's, naming the log as the list does (not a copy of it).
    if (!ownReload_) {
      showNoSessions();
      afterFullLoad();
      List1->show();
    }
    throw EReadError(selectedLogFile().toStdString(), e.reason());
  }
  LoadSessions();
  afterFullLoad();
  List1->show();
}

// --- The current log --------------------------------------------------------------

QString TKarvex::selectedLogFile() const {
  return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
}

void TKarvex::IndexSessions() {
  // A search reads the open log: it ends before the log is closed.
  forgetTextMatches();
  loadedFile_.clear();
  openedLog_ = {};
  logRemoved_ = false;
  sessionInProgress_ = false;
  const QString name = selectedLogFile();
  // A compressed log is inflated first; its progress has a window of its own, shown only
  // then, with the compressed bytes read in thousandths.
  std::unique_ptr<TGaugeForm> inflating;
  LogOpenOptions options;
  options.inflating = [&](std::uint64_t done, std::int64_t size) {
    if (!inflating) {
      inflating = std::make_unique<TGaugeForm>(this);
      inflating->Show();
      inflating->Gauge1->setMaxValue(1000);
    }
    if (size > 0)
      inflating->Gauge1->setProgress(
          static_cast<int>(std::min<std::uint64_t>(done, static_cast<std::uint64_t>(size)) * 1000 /
                           static_cast<std::uint64_t>(size)));
  };
  // A log read with its rotated files is a set even before it has any.
  options.oneIsASet = true;
  OpenedLog opened;
  try {
    opened = readsRotatedFiles(name) ? openLogSet(rotatedSet(name.toStdString()), options)
                                     : openLog(name.toStdString(), options);
  } catch (const EFOpenError& e) {
    // The message box keeps its text; the title says why, until a load succeeds.
    titleNote_ = openFailureNote(name, e.failure(), e.reason());
    updateTitle();
    throw;
  }
  titleNote_.clear();
  inflating.reset();
  TFileStream* file = opened.stream.get();
  indexSessions(*file, FOffsets);
  FSessions.clear();
  remade_.clear();
  // What the log began with, so that following it can tell a grown log from another one.
  logHead_ =
      readLogHead([file](Offset at, char* to, std::size_t n) { return file->ReadAt(at, to, n); },
                  FOffsets.empty() ? 0 : FOffsets.back());
  openedLog_ = std::move(opened);
  loadedFile_ = name;
}

void TKarvex::FreeTransfers() {
  // The only transfers the window holds are those of the rows made again.
  remade_.clear();
}

void TKarvex::LoadSessions() {
  // Following waits while a load runs: the progress window lets the window system's
  // events through when it first appears.
  const bool wasBusy = std::exchange(busy_, true);
  const auto done = qScopeGuard([&] { busy_ = wasBusy; });
  showNoSessions();
  if (FOffsets.empty()) {
    sessionErrors_.clear();
    emit sessionsChanged(0);
    if (!openedLog_.stoppedEarly.empty())
      reportError(stoppedEarlyText());
    else if (!quietReload_)  // following says it in the title
      MessageBoxA(nullptr, QString::fromUtf8(kEmptyLogMessage), "Karvex",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int n = static_cast<int>(sessionCount(FOffsets));
  LoadResult loaded;
  QString readError;
  {
    // Owned by this window for one load; destroyed on every path out of it.
    const std::unique_ptr<TGaugeForm> gauge = std::make_unique<TGaugeForm>(this);
    gauge->Show();
    gauge->Gauge1->setMaxValue(n);
    // The file the index read; opened here only when no index was made through it.
    if (!openedLog_.stream) openedLog_ = openLog(selectedLogFile().toStdString());
    rowMap_.showAll(static_cast<std::size_t>(n));
    List1->setRowCount(n + 1);
    std::size_t read = 0;
    try {
      loaded = loadRowsFrom(0, [&](std::size_t k) {
        gauge->Gauge1->setProgress(static_cast<int>(k));
        read = k + 1;
      });
    } catch (const EReadError& e) {
      if (ownReload_) throw;
      // The load ends there as at a log cut short: the sessions read before it stay.
      loaded = {};
      loaded.sessions = read;
      loaded.shortened = true;
      readError = QString::fromStdString(EReadError(loadedFile_.toStdString(), e.reason()).what());
    }
  }
  if (loaded.shortened) {
    // The sessions past the new end are no rows: the last one read ends the index.
    FOffsets.resize(loaded.sessions + 1);
    rowMap_.showAll(loaded.sessions);
    List1->setRowCount(static_cast<int>(loaded.sessions) + 1);
    List1->Refresh();
  }
  releaseFreedMemory();
  fitNumberColumns();
  const int shown = static_cast<int>(loaded.sessions);
  if (shown >= 1) List1->setRow(shown);
  sessionErrors_ = loaded.errors;
  emit sessionsChanged(0);
  if (quietReload_) {
    // Following loaded the log again: the errors of its sessions are said as an append's
    // are, once a session follows them; a log cut short while it was read is caught up
    // with by the next check.
    reportedErrorsTo_ = 0;
    reportAppendErrors(loaded.errors);
    return;
  }
  reportedErrorsTo_ = loaded.sessions;

  // One message for the whole load. Texts of the log enter it as arguments of one arg()
  // (or by concatenation), never as a template that a later arg() would fill in.
  QStringList parts;
  if (!loaded.errors.empty()) {
    const SessionError& first = loaded.errors.front();
    parts << QString("%1\n\nRow %2 could not be read completely; sessions with errors: %3.")
                 .arg(QString::fromStdString(first.message), QString::number(first.index + 1),
                      QString::number(loaded.errors.size()));
  }
  if (!readError.isEmpty())
    parts << readError + (loaded.sessions > 0 ? "\n\nThe sessions read before it are shown." : "");
  else if (loaded.shortened)
    parts << QString(
        "The log file became shorter while it was read: the sessions past its "
        "new end are not shown.");
  if (!openedLog_.stoppedEarly.empty()) parts << stoppedEarlyText();
  if (!parts.isEmpty()) reportError(parts.join("\n\n"));
}

void TKarvex::showNoSessions() {
  rowMap_.showAll(0);
  List1->setRowCount(2);
  List1->clearCells();
  shownNumbers_ = {};
}

TKarvex::ShownLog TKarvex::takeShownLog() {
  forgetTextMatches();
  ShownLog kept;
  kept.current = currentSession();
  kept.offsets = std::exchange(FOffsets, {});
  kept.sessions = std::exchange(FSessions, {});
  kept.opened = std::exchange(openedLog_, {});
  kept.head = std::exchange(logHead_, {});
  kept.file = std::exchange(loadedFile_, {});
  kept.errors = std::exchange(sessionErrors_, {});
  kept.reportedErrorsTo = reportedErrorsTo_;
  kept.numbers = shownNumbers_;
  kept.stale = rowsStale_;
  return kept;
}

void TKarvex::restoreShownLog(ShownLog kept) {
  showNoSessions();
  remade_.clear();
  FOffsets = std::move(kept.offsets);
  FSessions = std::move(kept.sessions);
  openedLog_ = std::move(kept.opened);
  logHead_ = std::move(kept.head);
  loadedFile_ = std::move(kept.file);
  sessionErrors_ = std::move(kept.errors);
  reportedErrorsTo_ = kept.reportedErrorsTo;
  shownNumbers_ = kept.numbers;
  rowsStale_ = kept.stale;
  const std::size_t n = sessionCount(FOffsets);
  rowMap_.showAll(n);
  if (filtering() && n > 0) rowMap_.filter(n, filterKeep());
  rebuildRows(kept.current);
  noteSessionInProgress();
  updateTitle();
  searchMatchingAgain();
  List1->show();
}

LoadResult TKarvex::loadRowsFrom(std::size_t first,
                                 const std::function<void(std::size_t)>& progress) {
  remade_.clear();
  return loadRows(*openedLog_.stream, FOffsets, first, FSessions, formatSettings_,
                  [&](std::size_t k, const TRec& rec) {
                    noteShownNumbers(rec);
                    ShowSession(static_cast<int>(k));
                    if (progress) progress(k);
                  });
}

QString TKarvex::stoppedEarlyText() const {
  return "The compressed log cannot be read to its end: " +
         QString::fromStdString(openedLog_.stoppedEarly) +
         ". The sessions before that point are shown.";
}

void TKarvex::ShowSession(int Index) {
  if (Index == static_cast<int>(sessionCount(FOffsets)) - 1) List1->Refresh();
}

LogChange TKarvex::shownLogChange() const {
  if (!openedLog_.followable) return LogChange::None;
  return logChangeSince(*openedLog_.stream, FOffsets.empty() ? 0 : FOffsets.back());
}

const TRec* TKarvex::shownRecord(std::size_t k) const {
  if (!openedLog_.stream || k >= FSessions.size()) return nullptr;
  const TRec* rec = nullptr;
  try {
    // A log removed is still shown where its open file still reads (not on Windows, where
    // the window holds no handle between reads); the rows' checksums tell its bytes.
    bool readable = false;
    if (!rowsStale_) {
      const LogChange change = shownLogChange();
      readable = change == LogChange::None ||
                 (change == LogChange::Replaced && !fileIdentityOf(loadedFile_.toStdString()));
    }
    if (readable) {
      TFileStream& file = *openedLog_.stream;
      rec = remade_.get(
          [&file](Offset at, char* to, std::size_t n) { return file.ReadAt(at, to, n); }, FOffsets,
          FSessions, formatSettings_, k);
    }
  } catch (const EReadError&) {
    // A row painted while the disk fails shows nothing; the next follow step loads the log
    // again, or says why it cannot.
    rec = nullptr;
  }
  if (rec == nullptr && !rowsStale_) {
    // Never a row of other bytes: the log is loaded again, by the next follow step, which
    // waits for any modal window.
    rowsStale_ = true;
    const_cast<TKarvex*>(this)->scheduleFollow();
  }
  return rec;
}

// The texts a password-protected successful session's row holds as the grid's own cell
// texts, made from its record whenever the grid paints or reads them rather than stored for
// every such row; the grid's painting draws them, List1DrawCell only the glyph. The other
// kinds of row hold none: List1DrawCell paints them from their records.
QString TKarvex::cellHint(int col, int row) const {
  if (col < 0 || col >= GridColumnCount) return {};
  const auto c = static_cast<std::size_t>(col);
  if (row == 0) return title(c) + ": " + QString::fromUtf8(kGridHints[c]);
  // The session the mailer is writing is drawn as failed; its tooltip says what it is.
  QString progress =
      showsSessionInProgress(row) ? QStringLiteral("in progress: no outcome line yet") : QString();
  // Columns 0 and 1 show glyphs.
  if (col < ColDate) return progress;
  const TRec* r = rowRecord(row);
  if (r == nullptr) return progress;
  // Said as the cell shows it, and measured so: a mark written out takes room.
  const QString text = shownText(gridCell(*r, c));
  if (progress.isEmpty()) return List1->clippedTextHint(col, text);
  if (text.isEmpty() || List1->textFits(col, text)) return progress;
  return plainToolTip(text + "\n" + progress);
}

QString TKarvex::rowText(int col, int row) const {
  // Columns 0 and 1 show glyphs.
  if (col < ColDate || col >= GridColumnCount) return {};
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(row));
  if (!k || *k >= sessionCount(FOffsets) || *k >= FSessions.size()) return {};
  if (FSessions.failed(*k) || !FSessions.pwdProtected(*k)) return {};
  const TRec* r = shownRecord(*k);
  return r != nullptr ? shownText(gridCell(*r, static_cast<std::size_t>(col))) : QString();
}

// What a screen reader reads in a cell: the text the cell shows, by the rule every row is
// painted and copied by, and in words what the glyphs of columns 0 and 1 show.
QString TKarvex::accessibleCellText(int col, int row) const {
  const TRec* r = rowRecord(row);
  if (r == nullptr || col < 0 || col >= GridColumnCount) return {};
  if (col == ColFailed) return r->Failed ? QStringLiteral("failed") : QString();
  if (col == ColPassword) return r->PwdProtected ? QStringLiteral("password-protected") : QString();
  return shownText(gridCell(*r, static_cast<std::size_t>(col)));
}

// What the row's colour says: red failed, green successful; a password-protected
// successful session is drawn in the grid's own colour with its padlock.
QString TKarvex::rowOutcome(int row) const {
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(row));
  if (!k || *k >= sessionCount(FOffsets) || *k >= FSessions.size()) return {};
  // The session the mailer is writing is drawn as failed; a screen reader says what it is,
  // as its tooltip does.
  if (FSessions.failed(*k))
    return showsSessionInProgress(row) ? QStringLiteral("failed; in progress: no outcome line yet")
                                       : QStringLiteral("failed");
  return FSessions.pwdProtected(*k) ? QStringLiteral("password-protected")
                                    : QStringLiteral("successful");
}

const TRec* TKarvex::rowRecord(int row) const {
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(row));
  if (!k || *k >= sessionCount(FOffsets)) return nullptr;
  return shownRecord(*k);
}

void TKarvex::noteShownNumbers(const TRec& r) {
  auto note = [this](int column, std::int64_t value) {
    ShownNumbers& shown = shownNumbers_[static_cast<std::size_t>(column - ColReceived)];
    shown.low = shown.any ? std::min(shown.low, value) : value;
    shown.high = shown.any ? std::max(shown.high, value) : value;
    shown.any = true;
  };
  // A speed shows only beside a count that is not 0.
  if (r.RecvCount != 0) {
    note(ColReceived, r.RecvCount);
    note(ColReceivedCps, r.RecvCps);
  }
  if (r.SentCount != 0) {
    note(ColSent, r.SentCount);
    note(ColSentCps, r.SentCps);
  }
}

void TKarvex::fitNumberColumns() {
  const QFontMetrics metrics(TCanvas::drawingFont(List1->font()));
  int widestDigit = 0;
  for (char digit = '0'; digit <= '9'; ++digit)
    widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
  bool widened = false;
  for (int column = ColReceived; column <= ColSentCps; ++column) {
    const ShownNumbers& shown = shownNumbers_[static_cast<std::size_t>(column - ColReceived)];
    if (!shown.any) continue;
    // Any number of as many digits as the largest could be shown, whatever its digits.
    const QString high = QString::number(shown.high);
    const int text = std::max({metrics.horizontalAdvance(high),
                               metrics.horizontalAdvance(QString::number(shown.low)),
                               static_cast<int>(high.size()) * widestDigit});
    // Drawn 2 pixels right of the cell's left edge.
    const int needed = text + 2;
    if (needed > List1->ColWidths(column)) {
      int& before = unwidened_[static_cast<std::size_t>(column - ColReceived)];
      if (before == 0) before = List1->ColWidths(column);
      List1->setColWidths(column, needed);
      widened = true;
    }
  }
  if (widened) FormResize();
}

// --- Painting ---------------------------------------------------------------------

// A glyph grows with the text zoom, as the rows it stands in do; at 100 it is drawn as it is.
void TKarvex::drawGlyph(TCanvas& canvas, QPoint at, const TBitmap& glyph) {
  const TextZoom& zoom = TextZoom::instance();
  if (zoom.percent() == 100) {
    canvas.Draw(at.x(), at.y(), glyph);
    return;
  }
  canvas.StretchDraw(QRect(at, QSize(zoom.scaled(glyph.Width()), zoom.scaled(glyph.Height()))),
                     glyph);
}

void TKarvex::List1DrawCell(int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
  if (State.fixed || ARow < 1) return;
  // A filtered grid shows some sessions only: the row names its session.
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(ARow));
  if (!k || *k >= sessionCount(FOffsets) || *k >= FSessions.size()) return;
  const bool failed = FSessions.failed(*k);
  const bool password = FSessions.pwdProtected(*k);
  TCanvas& canvas = List1->Canvas();
  const int x = Rect.left() + 2;
  const int y = Rect.top() + 2;

  // Columns 0 and 1 show glyphs, not the marks of their texts.
  auto texts = [&] {
    if (ACol < ColDate || ACol >= GridColumnCount) return;
    const TRec* r = shownRecord(*k);
    if (r == nullptr) return;
    if (const std::string text = gridCell(*r, static_cast<std::size_t>(ACol)); !text.empty())
      canvas.TextOut(x, y, shownText(text));
  };

  if (failed) {
    const TBitmap* glyph = nullptr;
    if (State.selected) {
      canvas.setFontColor(fromTColor(kWhite));
      canvas.setBrushColor(fromTColor(kRed));
      canvas.FillRect(Rect);
      glyph = FFailSelGlyph.get();
    } else {
      canvas.setFontColor(fromTColor(kRed));
      glyph = FFailGlyph.get();
    }
    if (ACol == ColFailed) {
      if (glyph != nullptr) drawGlyph(canvas, Rect.topLeft(), *glyph);
    } else {
      texts();
    }
  }
  if (password && ACol == ColPassword && FPwdGlyph) drawGlyph(canvas, Rect.topLeft(), *FPwdGlyph);
  if (!failed && !password) {
    if (State.selected) {
      canvas.setFontColor(fromTColor(kWhite));
      canvas.setBrushColor(fromTColor(kGreen));
      canvas.FillRect(Rect);
    } else {
      canvas.setFontColor(fromTColor(kGreen));
    }
    if (ACol == ColPassword)
      canvas.FillRect(Rect);
    else
      texts();
  }
}

}  // namespace karvex
