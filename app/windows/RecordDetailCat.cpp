/*
 * A frameless, see-through panel built from a form. It places itself left of its anchor on each
 * show and resets one detail label when hidden. Esc goes to the parent's OnEscClicked.
 */
#include "RecordDetailCat.h"

#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QLabel>

CRecordDetailCat::CRecordDetailCat(QWidget* anchor, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_anchor(anchor) {
  // A panel that only shows the recording's figures: the keyboard stays
  // with the page, so a close typed while recording reaches the page.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_RecordDetail();
  m_form->setupUi(this);
  AddEscShortcut(this, parent, SLOT(OnEscClicked()));
}

void CRecordDetailCat::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  // The right edge sits on the anchor's left edge and the vertical centre on the anchor's bottom.
  // An anchor at (900, 400), 80 high, with a 240 by 100 panel gives (660, 430).
  move(g.x() - width(), g.y() + m_anchor->height() - height() / 2);
}

void CRecordDetailCat::SetDetailText(const QString& title, const QString& detail1,
                                     const QString& detail2Left, const QString& detail2Right) {
  if (!title.isEmpty()) m_form->get_labelTitle()->setText(title);
  if (!detail1.isEmpty()) m_form->get_labelDetail1()->setText(detail1);
  if (!detail2Left.isEmpty()) m_form->get_labelDetail2_1()->setText(detail2Left);
  if (!detail2Right.isEmpty()) m_form->get_labelDetail2_2()->setText(detail2Right);
}

void CRecordDetailCat::showEvent(QShowEvent* event) {
  AdjustPosition();
  QDialog::showEvent(event);
}

void CRecordDetailCat::hideEvent(QHideEvent* event) {
  // SetDetailText skips empty strings, so only the left second detail is reset, to a single space.
  // The title and other details keep their texts for the next show.
  SetDetailText(QString(), QString(), QStringLiteral(" "), QString());
  QDialog::hideEvent(event);
}
