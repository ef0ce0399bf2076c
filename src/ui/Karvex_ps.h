#pragma once
// The main window: the session grid of the current log file, the drop-down list of log
// files, the OK, LOG and Setup buttons and the logo.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/grid_columns.h"
#include "log/log_change.h"
#include "log/log_open.h"
#include "log/row_map.h"
#include "log/session_loader.h"
#include "log/session_record.h"
#include "platform/convert.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/qt/bitmap.h"
#include "platform/qt/path_combo_box.h"
#include "platform/qt/string_grid.h"
#include "platform/qt/window_frame.h"
#include "stats/session_rows.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QFileSystemWatcher;
class QListWidget;
class QMenu;
class QTimer;
class QPushButton;
class QLabel;

namespace karvex {

class TFindForm;
struct TextQuery;
class TStatsForm;

class TKarvex : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs FormCreate: the first log is loaded before this returns.
  // An error in FormCreate is reported and the window is created all the same.
  explicit TKarvex(QWidget* parent = nullptr);
  // The same, showing openedFiles (named on the command line): they join the drop-down list
  // for this run, the first one is loaded, and no first-run prompt appears for them.
  explicit TKarvex(const QStringList& openedFiles, QWidget* parent = nullptr);
  ~TKarvex() override;

  // Layout constants of FormResize.
  static constexpr int ButtonWidth = 73;
  static constexpr int ButtonGap = 2;
  static constexpr int ButtonRowOffset = 27;

  // Glyphs drawn by List1DrawCell; null outside the window's life.
  std::unique_ptr<TBitmap> FFailGlyph;
  std::unique_ptr<TBitmap> FFailSelGlyph;
  std::unique_ptr<TBitmap> FPwdGlyph;
  // What the rows need of each session; the rest of a row is made again when it is painted,
  // copied or read (shownRecord).
  SessionRows FSessions;

  TStringGrid* List1 = nullptr;
  QPushButton* OkBut = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* bSetup = nullptr;
  TPathComboBox* ComboBox1 = nullptr;

  SessionOffsets FOffsets;

  // Window events (Karvex_ps.cpp).
  void FormCreate();
  void FormResize();
  void FormClose();
  void OkButClick();
  void Image1Click();  // the About window
  // Reloads the log selected in ComboBox1; also the reload entry point after Setup.
  void ComboBox1Change();

  // The current log (Karvex_ps.cpp).
  void IndexSessions();
  void FreeTransfers();
  void LoadSessions();
  void ShowSession(int Index);
  void List1DrawCell(int ACol, int ARow, const QRect& Rect, TGridDrawState State);
  // Session k's record as the load made it, parsed again from the log; null when the log
  // no longer holds the bytes it was loaded from, and the log is then loaded again as soon
  // as following may. Valid until the next call.
  const TRec* shownRecord(std::size_t k) const;

  // Settings (Karvex_ps_settings.cpp).
  void LoadSettings();
  void bSetupClick();
  void storeSize();  // the settings step of FormClose

  // The raw viewer (Karvex_ps_raw_viewer.cpp).
  void Button1Click();
  void List1KeyPress(char& Key);

  // The outer size (frame included), as the settings store it. Before the window is
  // framed on the screen the frame is not known: a size set then is taken as the outer
  // size once the frame is known.
  int outerWidth() const;
  int outerHeight() const;
  void setOuterWidth(int width);
  void setOuterHeight(int height);
  // Makes a size read from the settings one the screen can show: within the available
  // area of the screen, never below the minimum 423 x 120.
  void fitOuterSizeToScreen();

  // The file the grid shows (the file last indexed), "" before the first load and after
  // a load that failed to open its file.
  const QString& loadedFile() const { return loadedFile_; }

  // Following the log the mailer writes (Karvex_ps_follow.cpp). followLog runs every
  // second and whenever the file is seen to change: appended sessions join the grid, a log
  // cut short or replaced is loaded again as a whole. reloadLog (F5) loads it again.
  void followLog();
  void reloadLog();
  static constexpr int FollowInterval = 1000;  // milliseconds

  // The grid's context menu, filter, copy and code page (Karvex_ps_grid_menu.cpp).
  // Filters combine: a kind of session (All, FailedOnly, PasswordOnly) and a rule on the
  // address. All shows every session again; a kind keeps the address's rule; AddressContains
  // (the text the address contains, case-insensitive; "" for none) keeps the kind.
  enum class RowFilter { All, FailedOnly, PasswordOnly, AddressContains };
  enum class AddressFilter { None, Contains, Exactly };
  // Shows only the sessions the filters keep; the current session stays current when it is
  // shown.
  void setRowFilter(RowFilter filter, const QString& address = {});
  // The kind of session shown: All, FailedOnly or PasswordOnly.
  RowFilter rowFilter() const { return filter_; }
  AddressFilter addressFilter() const { return addressFilter_; }
  // The selected rows as copied: one line per session, the grid's ten columns tab-separated.
  QString selectedRowsText() const;
  void copySelection();
  // Reads the log in the code page named (one of codePageNames()) and stores it; "" reads
  // it in the system's default and removes the stored one.
  void setCodePage(const QString& name);
  QMenu* gridMenu() const { return gridMenu_; }
  // Which session each row shows.
  const RowMap& rowMap() const { return rowMap_; }

  // The find window (Karvex_ps_find.cpp): Ctrl+F shows it, F3 and Shift+F3 go on.
  void showFind();
  // Makes the next (or previous) shown session whose address, date or time (or raw text)
  // matches the find window's query current: its text, as a literal or a regular
  // expression, in any case or in its own. Says in the find window when it wrapped, found
  // nothing, or the pattern is not valid.
  void findNext(bool forward);
  TFindForm* findForm() const { return findForm_; }
  // The sessions' text is searched in the background on all cores (with the gauge on a long
  // log), the window going on meanwhile; a search for another query, or in another code
  // page, replaces one under way. True while one runs.
  bool textSearchRunning() const;
  // "Matching sessions only": the grid shows only the sessions whose text matches the find
  // window's query (as F3 in the session's text finds them), under the other filters too.
  // Turned on, it searches first, and applies once the search ends.
  void setMatchingOnly(bool on);
  bool matchingOnly() const { return matchingOnly_; }

  // Opens logs from outside the settings (Karvex_ps_opened_logs.cpp: a drop on the window):
  // they join the drop-down list for this run only, and the first one is loaded.
  void openLogFiles(const QStringList& paths);
  // Entries of the drop-down list that are not stored (named on the command line or
  // dropped, and not added in Setup).
  const QStringList& runOnlyFiles() const { return runOnly_; }

  // Logs read with their rotated files, as one history (Karvex_ps_history.cpp): chosen per
  // entry in the context menu of the drop-down list or of Setup's list, stored as
  // RotatedLogs (the entries' paths, tab-separated) beside Log0, Log1, ..., which stay as
  // they are.
  bool readsRotatedFiles(const QString& path) const;
  // Stores the choice for the entry and loads it again when it is the one shown.
  void setReadsRotatedFiles(const QString& path, bool on);
  // The drop-down list's context menu, made when it is asked for.
  QMenu* logListMenu();

  // Widens each of the number columns (6 to 9) whose widest number since the start of the
  // load does not fit it; column 4 gives the room, as on a resize. A number is never cut.
  void fitNumberColumns();
  // The grid's fonts, rows and column widths at the text zoom (ui/text_zoom.h).
  void zoomGrid();

  // The log's single-byte text as the grid shows it.
  static QString logText(std::string_view bytes);
  // The same as the grid, the statistics and find show it: bidirectional controls and
  // zero-width characters written visibly ("<U+202E>"), so that no text of a remote
  // system can make its address look like another's. The raw viewer shows logText.
  static QString shownText(std::string_view bytes);

  // The user's time and date settings the grid writes its texts by.
  const FormatSettings& formatSettings() const { return formatSettings_; }

  // Conversion errors of the shown log's sessions, by ascending session index.
  const std::vector<SessionError>& sessionErrors() const { return sessionErrors_; }

  // The session's text below the grid (Karvex_ps_text_pane.cpp): hidden at first; the grid
  // menu's "Show session text" or F6 shows it in the lower part of the grid's area, the
  // other controls where they were. It shows the current row's session as the raw viewer
  // does, with the search's matches marked. Its height is stored as TextPane (0: hidden).
  QPlainTextEdit* TextPane = nullptr;
  void setTextPaneShown(bool on);
  bool textPaneShown() const;
  // The pane's own height (the bar above it not counted), while shown or when shown next.
  int textPaneHeight() const { return paneHeight_; }
  static constexpr int PaneHandleHeight = 5;
  static constexpr int DefaultPaneHeight = 110;

  // The statistics window (Karvex_ps_stats.cpp), made on first use: Ctrl+T and the
  // grid's context menu show it.
  void showStatistics();
  TStatsForm* statsForm() const { return statsForm_.get(); }
  // Adds the statistics entry to the grid's context menu.
  void addStatisticsEntry(QMenu& menu);
  // Filters the grid to exactly that address (as the rows keep it), with the kind filter
  // when it leaves any of its sessions, and makes the address's first session shown the
  // current row.
  void showAddress(const std::string& address);

 signals:
  // After a load, and whenever FSessions changed: the statistics follow the grid. first:
  // the first session whose record changed (0 after a load; the sessions before it are
  // as they were).
  void sessionsChanged(std::size_t first);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static void drawGlyph(TCanvas& canvas, QPoint at, const TBitmap& glyph);
  QString selectedLogFile() const;
  void noteShownNumbers(const TRec& r);
  // Loads sessions first .. into FSessions, each row published as the load goes.
  LoadResult loadRowsFrom(std::size_t first, const std::function<void(std::size_t)>& progress);
  // The load's words for a compressed log whose text stops before its end.
  QString stoppedEarlyText() const;
  // The grid of a load without sessions: the header and one empty row.
  void showNoSessions();

  // The smallest and largest number each of the columns 6 to 9 shows in this load.
  struct ShownNumbers {
    bool any = false;
    std::int64_t low = 0;
    std::int64_t high = 0;
  };
  std::array<ShownNumbers, ColSentCps - ColReceived + 1> shownNumbers_{};
  // The width each number column had before a number widened it (0: never widened).
  std::array<int, ColSentCps - ColReceived + 1> unwidened_{};
  // What the grid shows of the loaded log, set aside while a reload of the program's own
  // runs: a read error gives it back, as the disk may recover and the sessions are still
  // the log's as far as anyone can tell.
  struct ShownLog {
    SessionOffsets offsets;
    SessionRows sessions;
    OpenedLog opened;
    std::string head;
    QString file;
    std::vector<SessionError> errors;
    std::size_t reportedErrorsTo = 0;
    std::size_t current = 0;
    std::array<ShownNumbers, ColSentCps - ColReceived + 1> numbers{};
    bool stale = false;
  };
  ShownLog takeShownLog();
  void restoreShownLog(ShownLog kept);
  // Says that the loaded log changed under the window and loads it again if the user
  // wants; true when it did.
  bool offerReload(LogChange change);
  // Puts paths not yet listed at the top of the drop-down list, for this run, and selects
  // the first of paths (from code: nothing is loaded).
  void joinRunOnly(const QStringList& paths);
  void setupStatistics();
  void closeStatistics();
  void setupTextPane();
  void addTextPaneEntry(QMenu& menu);
  // The part of the grid's area (area pixels high) that the pane and its bar take.
  int paneSpace(int area) const;
  void layoutTextPane(int width, int area);
  void showTextPane(bool on);
  void storeTextPane();
  void showPaneText();
  // Session k's text as the raw viewer and the pane show it: its bytes up to the first zero
  // byte, read from the log as it was indexed.
  QString sessionLogText(std::size_t k) const;

  // Follow, filter and menu (Karvex_ps_follow.cpp, Karvex_ps_grid_menu.cpp).
  void setupFollow();
  void scheduleFollow();
  void setupGridMenu();
  void List1ContextPopup(const QPoint& pos);
  void afterFullLoad();
  // False when the file turned out shorter while it was read: it is to be loaded again.
  bool appendSessions(std::size_t first);
  void reportAppendErrors(const std::vector<SessionError>& errors);
  QString rowText(int col, int row) const;
  // What the title says of a log that could not be opened.
  static QString openFailureNote(const QString& name, OpenFailure failure,
                                 const std::string& reason);
  // A heading's tooltip says what its column shows; a cell's, its text when it does not fit.
  QString cellHint(int col, int row) const;
  QString accessibleCellText(int col, int row) const;
  QString rowOutcome(int row) const;
  // The session a row shows, made again (shownRecord), or null.
  const TRec* rowRecord(int row) const;
  void rebuildRows(std::size_t currentSession);
  void updateTitle();
  RowMap::Keep filterKeep() const;
  // The kind's and the address's part of it.
  RowMap::Keep kindAndAddressKeep() const;

  // The text search (Karvex_ps_find.cpp).
  struct TextMatches;
  struct PendingSearch;
  // Runs then with the sessions matching query in the current code page: at once when the
  // last search was that one, else once a search in the background ends. A pattern that is
  // not valid is said in the find window and searches nothing (false); the last search's
  // result and the one under way stay.
  bool searchSessionsText(const TextQuery& query, bool forFilter,
                          std::function<void(const std::shared_ptr<TextMatches>&)> then);
  void pollTextSearch();
  // Ends the search under way, if any; its result is never used.
  void cancelTextSearch();
  // What was searched no longer holds: another log, or the sessions from first on were read
  // again.
  void forgetTextMatches();
  void forgetTextMatchesFrom(std::size_t first);
  // Under "Matching sessions only", searches the log shown again (after a load).
  void searchMatchingAgain();
  // Whether session k's text matches, searching the sessions past those searched (sessions
  // appended since) on this thread.
  bool textMatches(TextMatches& matches, std::size_t k) const;
  // The search whose matches the raw viewer selects and the session text pane marks: the
  // find window's search of the sessions' text while it is the last one done, else that of
  // "Matching sessions only"; null when neither.
  TextMatches* markedSearch() const;
  // Turns "Matching sessions only" on with what a search found.
  void showMatching(const std::shared_ptr<TextMatches>& matches);
  std::size_t currentSession() const;

  QString loadedFile_;
  // The loaded log, open from its index to the next load: the index, the load and the
  // viewer all read this one file, whatever is renamed over its name meanwhile.
  OpenedLog openedLog_;
  // Keeps RotatedLogs to the entries of the drop-down list (after Setup's Ok, and with every
  // change of a choice).
  void keepRotatedChoicesInStep();
  // Setup's side of the choice: its entries get their stored choices, and after Ok the
  // choices it shows are stored (with those of the logs of this run, which it does not list).
  void showRotatedChoices(QListWidget& list) const;
  void storeRotatedChoices(const QListWidget& list);
  // Whether the loaded log still holds the indexed bytes under its name. A copy of the
  // program's own (a compressed log's text, a rotated set's) changes only as following adds
  // to it.
  LogChange shownLogChange() const;
  QMenu* logListMenu_ = nullptr;
  std::string logHead_;               // the first bytes of the loaded log, as indexed
  std::size_t reportedErrorsTo_ = 0;  // sessions below this had their errors reported
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* followTimer_ = nullptr;
  bool busy_ = false;  // a load or a follow step is running
  // The load running is one of the program's own (F5, following): a read error ends it
  // without touching what the grid showed before.
  bool ownReload_ = false;
  bool followPending_ = false;
  // A row made again found other bytes than the load's: the next follow step reloads.
  mutable bool rowsStale_ = false;
  mutable RemadeRecords remade_;
  RowMap rowMap_;
  RowFilter filter_ = RowFilter::All;
  AddressFilter addressFilter_ = AddressFilter::None;
  QString filterAddress_;     // Contains: the text
  std::string exactAddress_;  // Exactly: the address as the rows keep it
  // Applies the filters as they are now and ticks their entries in the grid's menu.
  void applyFilters();
  // Whether the grid shows only some sessions (a kind, an address, the matching ones).
  bool filtering() const {
    return filter_ != RowFilter::All || addressFilter_ != AddressFilter::None || matchingOnly_;
  }
  bool matchingOnly_ = false;
  std::shared_ptr<TextMatches> filterMatches_;  // the matching sessions the grid shows
  std::shared_ptr<TextMatches> lastMatches_;    // the last search's, for F3
  std::unique_ptr<PendingSearch> pendingSearch_;
  QTimer* searchTimer_ = nullptr;
  QWidget* paneHandle_ = nullptr;
  QAction* showPane_ = nullptr;
  int paneHeight_ = DefaultPaneHeight;
  QString paneText_;  // what the pane shows, as it was read
  std::function<void()> schedulePaneText_ = [] {};
  QMenu* gridMenu_ = nullptr;
  TFindForm* findForm_ = nullptr;
  QStringList openedFiles_;
  QStringList runOnly_;
  std::vector<SessionError> sessionErrors_;
  std::unique_ptr<TStatsForm> statsForm_;
  FormatSettings formatSettings_;
  WindowFrame* frame_ = nullptr;  // owned by this window
  bool shownOnce_ = false;
  // The next load hands the keyboard focus to the grid, wherever it was: the load is one
  // the user asked for to look at a log (a pick in the open list, Setup's Ok, a drop).
  bool focusGridAfterLoad_ = false;
  // Said in the title beside the grid's own state: why the log could not be opened.
  QString titleNote_;
  // A reload that following starts (the log cut short, replaced, rotated, emptied) says
  // what it found in the title, never in a message over the grid.
  void reloadFollowed();
  bool quietReload_ = false;
  // The log's name stands for no file: following waits for it to come back.
  bool logRemoved_ = false;
  // The last session has no outcome line yet: the mailer is still writing it.
  bool sessionInProgress_ = false;
  void noteSessionInProgress();
  bool showsSessionInProgress(int row) const;
};

// The main window, set by the program entry for the whole run.
extern TKarvex* Karvex;

}  // namespace karvex
