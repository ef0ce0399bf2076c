#pragma once
// Item views whose rows stand a fixed number of pixels apart whatever the style would give
// them, so a list shows as many entries as it was designed for; a font whose lines are
// taller (a DPI above 96, a substitute face) makes the rows as tall as a line, so that no
// text is clipped.

#include <QStyledItemDelegate>
#include <algorithm>

namespace karvex {

class FixedHeightItems : public QStyledItemDelegate {
 public:
  FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            std::max(height_, option.fontMetrics.height())};
  }

 private:
  int height_;
};

}  // namespace karvex
