#pragma once
// The main window: the session grid of the current log file, the drop-down list of log
// files, the OK, LOG and Setup buttons and the logo.

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

#include "log/session_loader.h"
#include "log/session_record.h"

class QComboBox;
class QPushButton;
class QLabel;

namespace karvex {

class TStringGrid;

class TKarvex : public QWidget {
  Q_OBJECT

public:
  explicit TKarvex(QWidget* parent = nullptr);
  ~TKarvex() override;

  // Layout constants of FormResize.
  static constexpr int ButtonWidth = 73;
  static constexpr int ButtonGap = 2;
  static constexpr int ButtonRowOffset = 27;

  // Glyphs drawn by List1DrawCell; null outside the window's life.
  std::unique_ptr<QPixmap> FFailGlyph;
  std::unique_ptr<QPixmap> FFailSelGlyph;
  std::unique_ptr<QPixmap> FPwdGlyph;
  std::vector<TRec> FSessions;

  TStringGrid* List1 = nullptr;
  QPushButton* OkBut = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* bSetup = nullptr;
  QComboBox* ComboBox1 = nullptr;

  std::vector<Offset> FOffsets;

  // Window events (Karvex_ps.cpp).
  void FormCreate();
  void FormResize();
  void FormClose();
  void OkButClick();
  void ComboBox1Change();

  // The current log (Karvex_ps.cpp).
  void IndexSessions();
  void AddItem();
  void FreeTransfers();
  void LoadSessions();
  void ShowSession(int Index);
  void ParseSession(const std::vector<std::string_view>& lines, int index);
  double GetTimeL(std::string_view start, std::string_view end) const;

  // Settings, the raw viewer and the About window (Karvex_ps_settings.cpp).
  void LoadSettings();
  void bSetupClick();
  void StoreSize();  // the settings step of FormClose
  void Button1Click();
  void List1KeyPress(char& Key);
  void Image1Click();

  // The file the grid shows (the file last indexed), "" before the first load.
  const QString& LoadedFile() const { return loadedFile_; }

protected:
  void resizeEvent(class QResizeEvent* event) override;
  void closeEvent(class QCloseEvent* event) override;

private:
  QString loadedFile_;
};

}  // namespace karvex
