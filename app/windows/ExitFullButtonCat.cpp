/*
 * Builds the frameless, translucent overlay from its form and hides its button frame, leaving the
 * two detail labels. At each show it is placed so that its bottom-right corner meets the anchor's
 * bottom-right corner.
 */
#include "ExitFullButtonCat.h"

#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QFrame>
#include <QLabel>

CExitFullButtonCat::CExitFullButtonCat(QWidget* anchor, QObject* escReceiver, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint), m_anchor(anchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_ExitFullButton();
  m_form->setupUi(this);
  AddEscShortcut(this, escReceiver, SLOT(OnEscClicked()));
  // Only the two detail labels are shown; the exit button stays hidden.
  if (QFrame* buttonFrame = m_form->get_horizontalFrame()) buttonFrame->hide();
}

void CExitFullButtonCat::SetDetailText(const QString& detail1, const QString& detail2) {
  // An empty text leaves its label as it was, so one detail can be changed on its own.
  if (!detail1.isEmpty()) m_form->get_labelDetail1()->setText(detail1);
  if (!detail2.isEmpty()) m_form->get_labelDetail2()->setText(detail2);
}

void CExitFullButtonCat::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  // Example: an anchor at (0,0) sized 1920x1080 and an overlay sized 300x100 put the overlay at
  // (1620,980).
  move(g.x() + m_anchor->width() - width(), g.y() + m_anchor->height() - height());
}

void CExitFullButtonCat::showEvent(QShowEvent* event) {
  AdjustPosition();
  QDialog::showEvent(event);
}
