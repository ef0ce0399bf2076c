// The log file list dialog: its handlers, its modal results, the keys it ignores, and the
// open-file step, both through a chooser of the test's own and through the real dialog.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "support/modal.h"
#include "ui/Karvex_psSetup.h"

namespace karvex {
namespace {

using test::ModalWatch;

// Reads the row texts from top to bottom, so a comparison with its result checks the order and the
// duplicates as well as the entries. An empty list gives an empty result.
QStringList items(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// Gives each test a new dialog, shown with show() and not as a modal one, so the test body can
// drive the controls directly and needs no ModalWatch.
class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<TFSetup>();
    dialog->show();
    // A widget reports hasFocus() only in the active window, so the focus checks would fail
    // without this wait. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  // Puts the paths straight into the list, past Edit1 and the Add button, so a test's starting
  // state does not depend on the handler it checks.
  void fill(const QStringList& paths) {
    dialog->ListBox1->clear();
    dialog->ListBox1->addItems(paths);
  }
  std::unique_ptr<TFSetup> dialog;
};

struct AddCase {
  const char* name;
  QStringList before;
  QString edit;
  QStringList after;
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of a
// dump of its bytes.
void PrintTo(const AddCase& c, std::ostream* os) {
  *os << c.name;
}

class SetupAddTest : public SetupDialogTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(SetupAddTest, AppendsTheEditUnchangedAndReturnsTheFocusToIt) {
  const AddCase& c = GetParam();
  fill(c.before);
  dialog->Edit1->setText(c.edit);
  // The focus is first moved to the list, and checked there, so that finding it in Edit1 after the
  // click shows that adding brought it back.
  dialog->ListBox1->setFocus();
  ASSERT_TRUE(dialog->ListBox1->hasFocus());

  QTest::mouseClick(dialog->Button1, Qt::LeftButton);

  EXPECT_EQ(items(*dialog->ListBox1), c.after);
  EXPECT_EQ(dialog->Edit1->text(), QString());
  EXPECT_TRUE(dialog->Edit1->hasFocus());
}

// Only a text of length zero is refused: "" leaves the one entry alone, while three blanks become
// a second entry. Nothing is trimmed, compared with the entries already there or looked up on
// disk. The lambda turns each name into part of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Edits, SetupAddTest,
    ::testing::Values(AddCase{"Empty", {"/a.log"}, "", {"/a.log"}},
                      AddCase{"Blanks", {"/a.log"}, "   ", {"/a.log", "   "}},
                      AddCase{"Duplicate", {"/a.log"}, "/a.log", {"/a.log", "/a.log"}},
                      AddCase{"UntrimmedToEmptyList", {}, " /b.log ", {" /b.log "}},
                      AddCase{"NoSuchFile", {"/a.log"}, "/nowhere/x", {"/a.log", "/nowhere/x"}}),
    [](const auto& p) { return std::string(p.param.name); });

struct DeleteCase {
  const char* name;
  int selected;  // -1: none
  QStringList after;
};
void PrintTo(const DeleteCase& c, std::ostream* os) {
  *os << c.name;
}

class SetupDeleteTest : public SetupDialogTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(SetupDeleteTest, RemovesOnlyTheSelectedItem) {
  const DeleteCase& c = GetParam();
  fill({"/a.log", "/b.log", "/c.log"});
  // Row -1 means no current row. Qt keeps the current item and the selection apart, so the "None"
  // case also clears the selection explicitly.
  dialog->ListBox1->setCurrentRow(c.selected);
  if (c.selected < 0) dialog->ListBox1->clearSelection();

  QTest::mouseClick(dialog->Button2, Qt::LeftButton);
  EXPECT_EQ(items(*dialog->ListBox1), c.after);

  // The deletion leaves nothing selected, so a second Delete removes nothing more.
  QTest::mouseClick(dialog->Button2, Qt::LeftButton);
  // In the "First" case, a selection that moved on to the next row would make the second click
  // remove "/b.log" too and leave only "/c.log".
  EXPECT_EQ(items(*dialog->ListBox1), c.after);
}

// The counterpart of SetupKeyTest: Enter does act when the button itself has the focus, here
// taking out row 0, but does nothing from the edit or the list.
TEST_F(SetupDialogTest, EnterOnTheFocusedDeleteButtonDeletes) {
  fill({"/a.log", "/b.log"});
  dialog->ListBox1->setCurrentRow(0);
  dialog->Button2->setFocus();
  QTest::keyClick(dialog->Button2, Qt::Key_Return);
  EXPECT_EQ(items(*dialog->ListBox1), QStringList({"/b.log"}));
}

INSTANTIATE_TEST_SUITE_P(Selections, SetupDeleteTest,
                         ::testing::Values(DeleteCase{"None", -1, {"/a.log", "/b.log", "/c.log"}},
                                           DeleteCase{"First", 0, {"/b.log", "/c.log"}},
                                           DeleteCase{"Middle", 1, {"/a.log", "/c.log"}},
                                           DeleteCase{"Last", 2, {"/a.log", "/b.log"}}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Modal results and keys -----------------------------------------------------------

struct ModalCase {
  const char* name;
  // Runs while ShowModal is still waiting, and must end the dialog. It gets the dialog as an
  // argument because the test creates it long after the case was built.
  std::function<void(TFSetup&)> act;
  int result;
};
void PrintTo(const ModalCase& c, std::ostream* os) {
  *os << c.name;
}

// Does not derive from SetupDialogTest, whose dialog is already on show, because ShowModal has to
// do the showing here.
class SetupModalTest : public ::testing::TestWithParam<ModalCase> {};

TEST_P(SetupModalTest, EndsWithItsModalResult) {
  TFSetup dialog;
  bool acted = false;
  // ShowModal returns only once the dialog has ended, so the watch must exist before the call; its
  // callback does the user's part meanwhile.
  const ModalWatch watch([&](QWidget* modal) {
    acted = true;
    // A failed assertion in a lambda leaves only the lambda, so the checks after ShowModal still
    // run.
    ASSERT_EQ(modal, &dialog);
    GetParam().act(dialog);
  });
  EXPECT_EQ(dialog.ShowModal(), GetParam().result);
  // Without this, a ShowModal that came back at once with the expected number would pass although
  // no button was used.
  EXPECT_TRUE(acted);
  EXPECT_FALSE(dialog.isVisible());
}

// The three ways through Ok give 1; Cancel, the keypad's Enter on it and the window's close box
// give 2, so a caller cannot tell closing from cancelling.
INSTANTIATE_TEST_SUITE_P(
    Ways, SetupModalTest,
    ::testing::Values(ModalCase{"Ok", [](TFSetup& d) { d.Button3->click(); }, 1},
                      ModalCase{"Cancel", [](TFSetup& d) { d.Button4->click(); }, 2},
                      ModalCase{"CloseBox", [](TFSetup& d) { d.close(); }, 2},
                      ModalCase{"EnterOnOk",
                                [](TFSetup& d) {
                                  d.Button3->setFocus();
                                  QTest::keyClick(d.Button3, Qt::Key_Return);
                                },
                                1},
                      ModalCase{"KeypadEnterOnCancel",
                                [](TFSetup& d) {
                                  d.Button4->setFocus();
                                  // Qt has two codes for Enter: Key_Enter is the one on the
                                  // keypad, Key_Return the main one used for Ok above.
                                  QTest::keyClick(d.Button4, Qt::Key_Enter);
                                },
                                2},
                      ModalCase{"OkByAltKey",
                                [](TFSetup& d) {
                                  // A mnemonic reaches only the active window.
                                  ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 20000));
                                  // The key is sent to the dialog, not to Button3, so the result 1
                                  // shows that the shortcut found the button by itself.
                                  QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
                                },
                                1}),
    [](const auto& p) { return std::string(p.param.name); });

struct KeyCase {
  const char* name;
  Qt::Key key;
  const char* focus;  // objectName of the control that has the focus
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class SetupKeyTest : public ::testing::TestWithParam<KeyCase> {};

// A plain QDialog closes on Esc and presses its default button on Enter; this dialog must do
// neither. What the callback sees is stored in locals and checked after ShowModal has returned.
TEST_P(SetupKeyTest, EnterAndEscDoNothingOfTheirOwn) {
  const KeyCase& c = GetParam();
  TFSetup dialog;
  dialog.ListBox1->addItems({"/a.log", "/b.log"});
  // With row 1 selected, an Enter that reached the Delete button would remove "/b.log" and show up
  // in itemsAfter.
  dialog.ListBox1->setCurrentRow(1);
  bool stayedOpen = false;
  QStringList itemsAfter;
  const ModalWatch watch([&](QWidget*) {
    // Finds the control by its objectName. The name in the case must be that of a child of the
    // dialog, as the pointer is used at once.
    auto* target = dialog.findChild<QWidget*>(c.focus);
    target->setFocus();
    QTest::keyClick(target, c.key);
    // Lets events the key may have queued run before the state is read, so a delayed close is
    // noticed too.
    QApplication::processEvents();
    stayedOpen = dialog.isVisible();
    itemsAfter = items(*dialog.ListBox1);
    // Ends the dialog so that ShowModal can return. Closing the window also gives 2, so it is
    // stayedOpen, not the result, that tells an ignored Esc from one that closed the dialog.
    dialog.Button4->click();
  });
  EXPECT_EQ(dialog.ShowModal(), 2);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(itemsAfter, QStringList({"/a.log", "/b.log"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupKeyTest,
                         ::testing::Values(KeyCase{"EscInEdit", Qt::Key_Escape, "Edit1"},
                                           KeyCase{"EnterInEdit", Qt::Key_Return, "Edit1"},
                                           KeyCase{"EscInList", Qt::Key_Escape, "ListBox1"},
                                           KeyCase{"EnterInList", Qt::Key_Return, "ListBox1"},
                                           KeyCase{"EscOnCancel", Qt::Key_Escape, "Button4"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The list's context menu: the choice of reading an entry with its rotated files, kept with
// the entry under the pointer (which becomes current), for the caller to store.
TEST_F(SetupDialogTest, TheListsMenuChoosesRotatedFilesForTheEntryUnderThePointer) {
  fill({"/a.log", "/b.log"});
  QListWidget* list = dialog->ListBox1;
  QMenu* menu = dialog->listMenu();
  ASSERT_NE(menu, nullptr);
  // The choice must stay the menu's first action; the check of its text catches an entry put
  // before it.
  QAction* rotated = menu->actions().front();
  ASSERT_EQ(rotated->text(), "With its rotated files");
  // Sends only the context menu event, with no mouse press before it, so the change of the current
  // row must come from the handling of that event. The position is in the viewport's coordinates,
  // as visualItemRect gives it.
  const auto rightClick = [&](int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(list->currentRow(), row);
  };
  // The first pass finds the action unchecked and turns it on for row 1, the second finds it
  // checked and turns it off. Row 0 must stay without the choice in both.
  for (const bool on : {true, false}) {
    rightClick(1);
    EXPECT_TRUE(rotated->isEnabled());
    EXPECT_EQ(rotated->isChecked(), !on);
    rotated->trigger();
    // trigger() does not close the menu. Left open, it would satisfy the next right click's
    // visibility check by itself.
    menu->hide();
    EXPECT_FALSE(TFSetup::readsRotatedFiles(*list->item(0)));
    EXPECT_EQ(TFSetup::readsRotatedFiles(*list->item(1)), on);
  }
  // Gives "/a.log" the choice, so that the entry added next can be seen to start without it while
  // row 0 keeps its own.
  rightClick(0);
  rotated->trigger();
  menu->hide();
  // An entry added starts without the choice; with no current entry there is none to make.
  dialog->Edit1->setText("/c.log");
  dialog->Button1Click();
  EXPECT_FALSE(TFSetup::readsRotatedFiles(*list->item(2)));
  EXPECT_TRUE(TFSetup::readsRotatedFiles(*list->item(0)));
  list->setCurrentRow(0);
  dialog->Button2Click();
  // Emitted by hand because a right click on a row would make that row current, and the case
  // wanted is a menu opening with no current entry after the deletion.
  emit menu->aboutToShow();
  EXPECT_FALSE(rotated->isEnabled());
  EXPECT_EQ(items(*list), QStringList({"/b.log", "/c.log"}));
}

TEST(SetupDialog, KeepsItsEditBetweenShowings) {
  TFSetup dialog;
  {
    // The block ends this watch's life before the second one is made, so each showing has its own
    // callback.
    const ModalWatch typeAndCancel([&](QWidget*) {
      QTest::keyClicks(dialog.Edit1, "/var/log/half-typed");
      dialog.Button4->click();
    });
    ASSERT_EQ(dialog.ShowModal(), 2);
  }
  QString seen;
  const ModalWatch readAndOk([&](QWidget*) {
    seen = dialog.Edit1->text();
    dialog.Button3->click();
  });
  ASSERT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(seen, "/var/log/half-typed");
}

TEST(SetupDialog, TabGoesFromTheEditThroughTheListToTheButtonsInOrder) {
  TFSetup dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Edit1->setFocus();
  // Starts with the edit's own name; five Tabs then give the six names expected. Each key goes to
  // whichever widget has the focus at that moment.
  QStringList order{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order, QStringList({"Edit1", "ListBox1", "Button1", "Button2", "Button3", "Button4"}));
  // The browse button is missing from the order above because it never takes the focus.
  EXPECT_EQ(dialog.SpeedButton1->focusPolicy(), Qt::NoFocus);
}

// --- The open-file step ---------------------------------------------------------------

TEST(SetupBrowse, TheEditTakesTheOpenDialogsFileNameWhateverTheOutcome) {
  // One dialog serves all the steps, since each step depends on the file name remembered from
  // those before it.
  TFSetup dialog;
  struct Step {
    QString typed;                  // in Edit1 before the click
    std::optional<QString> answer;  // the chooser's answer; nothing: cancelled
    QString prefilled;              // what the open-file dialog starts with
    QString edit;                   // Edit1 afterwards
  };
  // A cancel also overwrites the edit with the remembered name: in step one that is still empty,
  // so the typed path is lost, and in step three it is "/logs/first.log". Step four opens with the
  // first name and replaces it by the second.
  const std::vector<Step> steps{
      {"/typed/by/hand.log", std::nullopt, "", ""},
      {"", QString("/logs/first.log"), "", "/logs/first.log"},
      {"/typed/again.log", std::nullopt, "/logs/first.log", "/logs/first.log"},
      {"", QString("/logs/second.log"), "/logs/first.log", "/logs/second.log"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(i);
    QStringList filters;
    // Two steps expect an empty prefilled name, which an empty start value would match even if the
    // chooser was never called.
    QString prefilled = "<not run>";
    // The lambda refers to locals of this pass of the loop, so it is set anew on each pass, before
    // the click that uses it.
    dialog.setFileChooser([&](QFileDialog& open) -> std::optional<QString> {
      filters = open.nameFilters();
      prefilled = dialog.openDialogFileName();
      return s.answer;
    });
    dialog.Edit1->setText(s.typed);
    const int before = dialog.ListBox1->count();
    dialog.SpeedButton1->click();
    EXPECT_EQ(filters, QStringList({"LogFile (*.log)", "All (*)"}));
    EXPECT_EQ(prefilled, s.prefilled);
    EXPECT_EQ(dialog.Edit1->text(), s.edit);
    EXPECT_EQ(dialog.ListBox1->count(), before);  // the user adds it with Add
  }
}

// The user types a name into the open-file dialog's file name field and confirms it.
QLineEdit* fileNameField(QWidget* modal) {
  // "fileNameEdit" is the object name inside Qt's own file dialog. The result is null when there
  // is no modal widget or no such field in it.
  return modal == nullptr ? nullptr : modal->findChild<QLineEdit*>("fileNameEdit");
}

TEST(SetupBrowse, TheRealOpenDialogChoosesAndCancels) {
  QTemporaryDir dir;
  const QString chosen = dir.filePath("mailer.log");
  {
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  TFSetup dialog;
  // A native dialog has no Qt child widgets, so the file name field could not be found in it.
  dialog.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);

  QString filterShown;
  {
    const ModalWatch choose([&](QWidget* modal) {
      auto* open = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(open, nullptr);
      filterShown = open->selectedNameFilter();
      QLineEdit* field = fileNameField(modal);
      ASSERT_NE(field, nullptr);
      field->setText(chosen);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(open)->accept();  // as the Open button does
      // If accept() left the dialog open, rejecting it lets the click return, and the checks below
      // fail instead of the test hanging.
      if (open->isVisible()) open->reject();
    });
    dialog.SpeedButton1->click();
  }
  EXPECT_EQ(filterShown, "LogFile");  // selected first
  // The edit shows the path as the system writes it (backslashes on Windows).
  EXPECT_EQ(dialog.Edit1->text(), QDir::toNativeSeparators(chosen));

  // Typed over so that the cancel below has something to undo: the edit must go back to the chosen
  // path.
  dialog.Edit1->setText("/typed/over.log");
  QString prefilled;
  QString prefilledFolder;
  const ModalWatch cancel([&](QWidget* modal) {
    auto* open = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(open, nullptr);
    if (QLineEdit* field = fileNameField(modal)) prefilled = field->text();
    prefilledFolder = open->directory().absolutePath();
    open->reject();
  });
  dialog.SpeedButton1->click();
  // Joins folder and name, so a field holding only "mailer.log" passes; a full path in the field
  // passes too, as filePath returns an absolute path unchanged.
  EXPECT_EQ(QDir(prefilledFolder).filePath(prefilled), chosen);
  EXPECT_EQ(dialog.Edit1->text(), QDir::toNativeSeparators(chosen));
}

// What the open-file dialog lists in a folder under each of its two choices, as the user
// sees them in its file type box.
struct FilterCase {
  const char* name;
  int choice;  // 0 "LogFile", 1 "All"
  QStringList listed;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}

class SetupFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Reads the rows under the view's root index, which is the open folder; the model's top level is
// the file system itself. Gives an empty list if the view or its model is not there.
QStringList listedFiles(QFileDialog& open) {
  QStringList names;
  auto* view = open.findChild<QAbstractItemView*>("treeView");
  if (view == nullptr || view->model() == nullptr) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names << view->model()->index(row, 0, root).data().toString();
  // Sorted so that the comparison does not depend on the order in which the view shows the files.
  names.sort();
  return names;
}

TEST_P(SetupFilterTest, ListsTheFilesOfTheChoice) {
  const FilterCase& c = GetParam();
  QTemporaryDir dir;
  // "mailer" has no extension: "LogFile" must leave it out, and "All" must list it, which a
  // pattern asking for a dot would not.
  for (const char* name : {"mailer.log", "mailer", "notes.txt"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  TFSetup dialog;
  dialog.OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  dialog.OpenDialog1->setDirectory(dir.path());

  QStringList choices;
  QStringList listed;
  const ModalWatch watch([&](QWidget* modal) {
    auto* open = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(open, nullptr);
    if (auto* types = open->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < types->count(); ++i) choices << types->itemText(i);
    // Selects by the full filter text with its pattern, while the type box shows only "LogFile"
    // and "All". value() gives an empty string for an index out of range.
    open->selectNameFilter(open->nameFilters().value(c.choice));
    // The folder is read in the background; wait until it is listed as it will stay.
    (void)QTest::qWaitFor([&] { return listedFiles(*open) == c.listed; }, 5000);
    // Read again whether or not the wait succeeded, so after a timeout the comparison below
    // reports the names that were really listed.
    listed = listedFiles(*open);
    open->reject();
  });
  dialog.SpeedButton1->click();
  EXPECT_EQ(choices, QStringList({"LogFile", "All"}));
  EXPECT_EQ(listed, c.listed);
}

// The expected names must be written in sorted order, as listedFiles sorts what it returns.
INSTANTIATE_TEST_SUITE_P(Choices, SetupFilterTest,
                         ::testing::Values(FilterCase{"LogFile", 0, {"mailer.log"}},
                                           FilterCase{
                                               "All", 1, {"mailer", "mailer.log", "notes.txt"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex
