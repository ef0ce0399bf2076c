/*
 * Builds the dialog in which a list of log files is edited, and carries out its buttons. A file
 * name goes through Edit1 first, typed there or put there by the open-file dialog behind chooser_,
 * and reaches ListBox1 only when Button1Click appends it. The rotated-files choice is kept in the
 * list item itself, so it goes away with a deleted entry. Edits change ListBox1 at once, and
 * Cancel does not take them back: the caller has to go by the result of ShowModal before using the
 * list.
 */
#include "ui/Karvex_psSetup.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "platform/qt/app_errors.h"
#include "platform/qt/fixed_height_items.h"
#include "platform/qt/fonts.h"
#include "platform/qt/push_button.h"
#include "platform/qt/tool_window.h"

namespace karvex {

TFSetup* FSetup = nullptr;

namespace {

// The file name's completion list is a window of its own. After Enter in the file name it
// may still be showing, or show up once the folder has been read, when the dialog has
// already closed: then it would stand over the main window and take the next click.
class CompletionFollowsDialog : public QObject {
 public:
  explicit CompletionFollowsDialog(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
      if (QAbstractItemView* popup = completer->popup()) popup->installEventFilter(this);
    // Hides a list already showing when the dialog closes; eventFilter deals with one that shows
    // up later.
    connect(dialog, &QDialog::finished, this, &CompletionFollowsDialog::hidePopups);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The Show event arrives while the list is still being shown, so hiding it waits for the next
    // pass of the event loop.
    if (event->type() == QEvent::Show && !dialog_->isVisible())
      QTimer::singleShot(0, this, &CompletionFollowsDialog::hidePopups);
    return QObject::eventFilter(watched, event);
  }

 private:
  void hidePopups() {
    // The dialog may have been opened again before the delayed call runs; its list is then wanted
    // and stays.
    if (dialog_->isVisible()) return;
    for (QCompleter* completer : dialog_->findChildren<QCompleter*>())
      if (QAbstractItemView* popup = completer->popup()) popup->hide();
  }

  QFileDialog* dialog_;
};

std::optional<QString> showOpenDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // The path as the system writes it: with backslashes on Windows.
  return QDir::toNativeSeparators(chosen.front());
}

}  // namespace

TFSetup::TFSetup(QWidget* owner)
    : TToolDialog(owner, "FSetup", "Setup", {322, 137}, {246, 187}), chooser_(showOpenDialog) {
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setAccessibleName("Log file to add");
  Edit1->setGeometry(8, 8, 169, 21);

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("&...");
  SpeedButton1->setGeometry(184, 8, 25, 21);
  SpeedButton1->setFont(makeFont("Palatino Linotype", 11, true));
  // A click here leaves the keyboard focus where it was, and the tab order below passes this
  // button over.
  SpeedButton1->setFocusPolicy(Qt::NoFocus);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setAccessibleName("Log files");
  ListBox1->setGeometry(8, 32, 201, 97);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // The entries keep the order in which they were added.
  ListBox1->setSortingEnabled(false);
  // The view measures one row and takes its height for the rest, so the delegate must give the
  // rows one height.
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new FixedHeightItems(13, ListBox1));

  const QFont buttonFont = makeFont("Palatino Linotype", 13);
  // The tops passed in are 32 apart, which leaves 7 pixels between buttons 25 high. The last ends
  // at 104 + 25 = 129, level with the list's bottom at 32 + 97.
  auto button = [&](const char* name, const char* caption, int top) {
    auto* b = new TButton(QString::fromLatin1(caption), this);
    b->setObjectName(name);
    b->setGeometry(224, top, 89, 25);
    b->setFont(buttonFont);
    return b;
  };
  Button1 = button("Button1", "&Add", 8);
  Button2 = button("Button2", "&Delete", 40);
  Button3 = button("Button3", "&Ok", 72);
  Button4 = button("Button4", "&Cancel", 104);

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // "All" is every file: "*.*" would leave out the names without a dot. The choices show
  // by their names alone, without their patterns.
  OpenDialog1->setNameFilters({"LogFile (*.log)", "All (*)"});
  OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
  // Not kept in a member: the file dialog is its parent and deletes it.
  new CompletionFollowsDialog(OpenDialog1);

  setTabOrder(Edit1, ListBox1);
  setTabOrder(ListBox1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Button4);

  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  listMenu_ = new QMenu(ListBox1);
  QAction* rotated = listMenu_->addAction("With its rotated files");
  rotated->setCheckable(true);
  rotated->setToolTip(
      "Read this log with its rotated files beside it (NAME.1, NAME.2.gz, NAME-YYYYMMDD, ...), "
      "the oldest first, as one history");
  // One menu serves all entries, so its check mark is set from the current entry each time it
  // opens.
  connect(listMenu_, &QMenu::aboutToShow, this, [this, rotated] {
    const QListWidgetItem* item = ListBox1->currentItem();
    rotated->setEnabled(item != nullptr);
    rotated->setChecked(item != nullptr && readsRotatedFiles(*item));
  });
  // Uses triggered, not toggled: the setChecked call above emits toggled as well and would write
  // to the entry just by opening the menu.
  connect(rotated, &QAction::triggered, this, [this](bool on) {
    if (QListWidgetItem* item = ListBox1->currentItem()) setReadsRotatedFiles(*item, on);
  });
  // Coordinates of the list's viewport, as a scroll area gives them.
  connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A right click below the last entry hits no item; the menu then acts on the entry that was
    // current before.
    if (QListWidgetItem* item = ListBox1->itemAt(at)) ListBox1->setCurrentItem(item);
    listMenu_->popup(ListBox1->viewport()->mapToGlobal(at));
  });

  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { guarded([&] { SpeedButton1Click(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { guarded([&] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { guarded([&] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { guarded([&] { Button4Click(); }); });
}

TFSetup::~TFSetup() {
  // Another instance being destroyed must not clear the pointer to the shared one.
  if (FSetup == this) FSetup = nullptr;
}

int TFSetup::ShowModal() {
  // Any result but mrOk becomes mrCancel, QDialog's own 0 for a rejected dialog included.
  return exec() == mrOk ? mrOk : mrCancel;
}

void TFSetup::Button1Click() {
  // The text is added as typed: the file need not exist, and a name already listed is added again.
  // With an empty field only the focus moves.
  if (!Edit1->text().isEmpty()) {
    ListBox1->addItem(Edit1->text());
    Edit1->clear();
  }
  Edit1->setFocus(Qt::OtherFocusReason);
}

void TFSetup::Button2Click() {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return;
  // takeItem hands the item over to the caller, so the unique_ptr deletes it when the method
  // returns.
  const std::unique_ptr<QListWidgetItem> removed(
      ListBox1->takeItem(ListBox1->row(selected.front())));
  // As after any deletion, no item is selected until the user picks one.
  ListBox1->setCurrentRow(-1);
  ListBox1->clearSelection();
}

// A name still standing in Edit1 is not added to the list by Ok.
void TFSetup::Button3Click() {
  done(mrOk);
}

void TFSetup::Button4Click() {
  close();
}

void TFSetup::SpeedButton1Click() {
  OpenDialog1->selectFile(openFileName_);
  // After a cancelled choice openFileName_ keeps the earlier file, and Edit1 is set from it in
  // either case.
  if (const std::optional<QString> chosen = chooser_(*OpenDialog1)) openFileName_ = *chosen;
  Edit1->setText(openFileName_);
}

namespace {
constexpr int RotatedFilesRole = Qt::UserRole;
}  // namespace

bool TFSetup::readsRotatedFiles(const QListWidgetItem& item) {
  // An entry for which the role was never set gives an invalid QVariant, which reads as false.
  return item.data(RotatedFilesRole).toBool();
}

void TFSetup::setReadsRotatedFiles(QListWidgetItem& item, bool on) {
  item.setData(RotatedFilesRole, on);
  item.setToolTip(on ? QString("Read with its rotated files") : QString());
}

void TFSetup::setFileChooser(FileChooser chooser) {
  // Calling an empty std::function would throw, so an empty chooser brings back the default dialog
  // and chooser_ can be called without a check.
  chooser_ = chooser ? std::move(chooser) : FileChooser(showOpenDialog);
}

// The close box, Cancel and any other way out give the modal result 2.
}  // namespace karvex
