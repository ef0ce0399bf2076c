#pragma once
// Item views whose rows stand a fixed number of pixels apart whatever the style would give
// them, so a list shows as many entries as it was designed for.

#include <QStyledItemDelegate>

namespace karvex {

class FixedHeightItems : public QStyledItemDelegate {
 public:
  FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

}  // namespace karvex
