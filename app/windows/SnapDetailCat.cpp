/*
 * A frameless, see-through panel left of its anchor with a title, a detail and a time label. A new
 * time text restarts a one-second alpha fade of the time label. The fade's frames arrive in
 * ChangeTextColor and its end in FinishAnimation.
 */
#include "SnapDetailCat.h"

#include "TextFade.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QLabel>
#include <QTimeLine>

CSnapDetailCat::CSnapDetailCat(QWidget* anchor, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint), m_anchor(anchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_FrameDetail();
  m_form->setupUi(this);
  AddEscShortcut(this, parent, SLOT(OnEscClicked()));
}

CSnapDetailCat::~CSnapDetailCat() { delete m_textAnimation; }

void CSnapDetailCat::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  // The right edge sits on the anchor's left edge, centred on its top edge. An anchor at (900,
  // 300) with a 240 by 100 panel gives (660, 250).
  move(g.x() - width(), g.y() - height() / 2);
}

void CSnapDetailCat::ShowTimeLabel(bool show) { m_form->get_labelTime()->setVisible(show); }

void CSnapDetailCat::SetDetailText(const QString& title, const QString& time, const QString& detail,
                                   bool fadeOut) {
  if (!title.isEmpty()) m_form->get_labelTitle()->setText(title);
  if (!time.isEmpty()) {
    StartTextAnimation(fadeOut);
    m_form->get_labelTime()->setText(time);
  }
  if (!detail.isEmpty()) m_form->get_labelDetail()->setText(detail);
}

void CSnapDetailCat::StartTextAnimation(bool fadeOut) {
  StartTextFade(this, &m_textAnimation, 20, 255, fadeOut);
}

void CSnapDetailCat::ChangeTextColor(int alpha) {
  QLabel* label = m_form->get_labelTime();
  QPalette palette = label->palette();
  QColor color = palette.color(QPalette::WindowText);
  color.setAlpha(alpha);
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  // Repainted at once, so each frame's alpha shows without waiting for the event loop.
  label->repaint();
}

void CSnapDetailCat::FinishAnimation() { FinishTextFade(this, &m_textAnimation); }

void CSnapDetailCat::showEvent(QShowEvent* event) {
  AdjustPosition();
  QDialog::showEvent(event);
}
