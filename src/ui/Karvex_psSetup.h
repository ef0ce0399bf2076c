#pragma once
// The log file list dialog: the user edits the list of log files that the main window's
// drop-down list offers, and in the list's context menu which of them are read with their
// rotated files. The caller fills ListBox1 (and those choices) before showing the dialog
// and reads them back after Ok; the dialog stores nothing itself.

#include <QString>
#include <functional>
#include <optional>

#include "platform/qt/tool_window.h"

class QFileDialog;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;

namespace karvex {

class TFSetup : public TToolDialog {
  Q_OBJECT

 public:
  // The modal results ShowModal gives.
  enum ModalResult { mrOk = 1, mrCancel = 2 };

  explicit TFSetup(QWidget* owner = nullptr);
  ~TFSetup() override;

  // Shows the dialog modally; 1 for Ok, 2 for Cancel or any other way of closing it.
  int ShowModal();

  QLineEdit* Edit1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Button1 = nullptr;  // Add
  QPushButton* Button2 = nullptr;  // Delete
  QPushButton* Button3 = nullptr;  // Ok
  QPushButton* Button4 = nullptr;  // Cancel
  QFileDialog* OpenDialog1 = nullptr;

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void SpeedButton1Click();

  // Whether the entry is read with its rotated files: the choice of the list's context
  // menu, kept with the entry (an entry added starts without it).
  static bool readsRotatedFiles(const QListWidgetItem& item);
  static void setReadsRotatedFiles(QListWidgetItem& item, bool on);
  // The list's context menu; it acts on the current entry (a right click makes the entry
  // under the pointer current).
  QMenu* listMenu() const { return listMenu_; }

  // The file name the open-file dialog holds: the file chosen last through it, "" at first.
  const QString& openDialogFileName() const { return openFileName_; }

  // Runs the open-file dialog (prepared with its filter and file name) and returns the
  // chosen file's full path, or nothing when the user cancelled. The default shows it
  // modally; tests may answer it themselves.
  using FileChooser = std::function<std::optional<QString>(QFileDialog& dialog)>;
  void setFileChooser(FileChooser chooser);

 private:
  FileChooser chooser_;
  QString openFileName_;
  QMenu* listMenu_ = nullptr;
};

// The dialog the Setup button uses, created by the program entry for the whole run.
extern TFSetup* FSetup;

}  // namespace karvex
