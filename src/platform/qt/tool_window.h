#pragma once
// The small fixed-size windows with a narrow caption and only a close box.

#include <QPoint>
#include <QSize>
#include <QString>
#include <Qt>

class QWidget;

namespace karvex {

inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Names the window, gives it its caption, the forms' font and the button-face colour, fixes
// its client size and puts it at its designed screen position.
void setUpToolWindow(QWidget& window, const QString& name, const QString& caption, QSize clientSize,
                     QPoint position);

}  // namespace karvex
