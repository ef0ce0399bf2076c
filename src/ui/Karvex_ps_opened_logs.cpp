// Logs opened from outside the settings: named on the command line or dropped on the
// window. They are listed for this run only; Setup stores one when the user adds it there.

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "platform/qt/app_errors.h"
#include "ui/Karvex_ps.h"

namespace karvex {

namespace {

QStringList droppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << QDir::toNativeSeparators(url.toLocalFile());
  return files;
}

}  // namespace

void TKarvex::joinRunOnly(const QStringList& paths) {
  int inserted = 0;
  for (const QString& path : paths) {
    if (ComboBox1->findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) continue;
    ComboBox1->insertItem(inserted++, path);
    runOnly_ << path;
  }
  if (!paths.isEmpty())
    ComboBox1->setCurrentIndex(
        ComboBox1->findText(paths.front(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TKarvex::openLogFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  joinRunOnly(paths);
  focusGridAfterLoad_ = true;
  ComboBox1Change();
}

void TKarvex::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TKarvex::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  guarded([&] { openLogFiles(files); });
}

}  // namespace karvex
