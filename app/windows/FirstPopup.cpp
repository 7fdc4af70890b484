/*
 * Builds the first-run GPS prompt with its own screen mask behind it. Each GPS button writes its
 * choice to the per-user device settings at once. Hiding the prompt, however it happens, clears
 * the first-run flag and hides the mask. While the prompt is visible, it follows the anchor's
 * geometry and display changes and places itself again within the work area.
 */
#include "FirstPopup.h"

#include "ScreenMaskDlg.h"
#include "WindowPattern.h"
#include "WorkArea.h"

#include "pavisk/IUIFactory.h"

#include <QPushButton>

CFirstPopup::CFirstPopup(QWidget* anchor, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint), m_anchor(anchor) {
  // The mask is owned here and deleted in the destructor.
  m_mask = new ScreenMaskDlg(parent);
  m_mask->SetFrontWindow(this);
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_FirstPopup();
  m_form->setupUi(this);
  connect(m_form->get_btnGPSOff(), SIGNAL(clicked()), this, SLOT(btnGPSOffClicked()));
  connect(m_form->get_btnGPSOn(), SIGNAL(clicked()), this, SLOT(btnGPSOnClicked()));
  connect(m_form->get_btnClose(), SIGNAL(clicked()), this, SLOT(btnCloseClicked()));
  const auto follow = [this] {
    if (isVisible()) PlaceWithinReach();
  };
  if (m_anchor) FollowScreenGeometry(m_anchor, this, follow);
  FollowDisplayChanges(this, follow);
}

CFirstPopup::~CFirstPopup() { delete m_mask; }

void CFirstPopup::btnGPSOffClicked() {
  const int off = 0;
  m_settings.SetSupportGPS(&off);
}

void CFirstPopup::btnGPSOnClicked() {
  const int on = 1;
  m_settings.SetSupportGPS(&on);
}

void CFirstPopup::btnCloseClicked() { close(); }

void CFirstPopup::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  // The prompt is centred vertically on the anchor: an anchor 600 high and a prompt 200 high give
  // an offset of 200 below the anchor's top.
  if (g.x() >= -9999) move(g.x(), g.y() + (m_anchor->height() - height()) / 2);
  resize(m_anchor->width(), height());
}

// As wide as its anchor, the prompt's close button would lie beyond a
// narrower work area or under a docked panel.
void CFirstPopup::PlaceWithinReach() {
  AdjustPosition();
  KeepWithinWorkArea(this);
}

void CFirstPopup::showEvent(QShowEvent* event) {
  PlaceWithinReach();
  m_mask->show();
  QDialog::showEvent(event);
}

void CFirstPopup::hideEvent(QHideEvent* event) {
  const int done = 0;
  // The flag is written on hide, not in the close slot, so any path that hides the prompt ends the
  // first run.
  m_settings.SetFirstRun(&done);
  m_mask->hide();
  QDialog::hideEvent(event);
}
