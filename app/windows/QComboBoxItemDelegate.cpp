/*
 * Paints the rows of a combo box list. A selected row gets the picture stretched over it in place
 * of the style's highlight. No row draws a focus frame, and every row's text is shifted right by
 * the indent. sizeHint lifts short rows to the minimum height.
 */
#include "QComboBoxItemDelegate.h"

#include <QPainter>

namespace {
const int kMinimumRowHeight = 32;
}

QComboBoxItemDelegate::QComboBoxItemDelegate(int indent, QObject* parent)
  : QItemDelegate(parent),
    m_indent(indent),
    m_selection(QStringLiteral(
        ":/Settings/UI Resources/Common/Button Library/combo box/combox2_drill_down_push.png")) {}

void QComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyleOptionViewItem row(option);
  // Cleared on the copy, so no row ever gets a focus rectangle.
  row.state &= ~QStyle::State_HasFocus;
  if (row.state & QStyle::State_Selected) {
    painter->save();
    if (!m_selection.isNull())
      painter->drawTiledPixmap(row.rect, m_selection.scaled(row.rect.size(), Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation));
    painter->restore();
  } else {
    drawBackground(painter, row, index);
  }
  QRect textRect = row.rect;
  textRect.setLeft(textRect.left() + m_indent);
  drawDisplay(painter, row, textRect, index.data(Qt::DisplayRole).toString());
}

QSize QComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QSize size = QItemDelegate::sizeHint(option, index);
  // A row whose base hint is 24 pixels high becomes 32; one of 40 stays 40.
  size.setHeight(qMax(size.height(), kMinimumRowHeight));
  return size;
}
