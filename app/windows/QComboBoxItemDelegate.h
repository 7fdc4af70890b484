// Row painter of the settings combo boxes: rows at least 32 pixels high,
// an indented text and a picture behind the selected row.
#pragma once

#include <QItemDelegate>
#include <QPixmap>

class QComboBoxItemDelegate : public QItemDelegate {
  Q_OBJECT

 public:
  explicit QComboBoxItemDelegate(int indent, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int m_indent;
  QPixmap m_selection;
};
