/*
 * Shows a frameless, translucent About dialog built from the factory's form. It is placed beside
 * its anchor each time it shows and resets its version label when it hides. Esc goes to the
 * parent's OnEscClicked slot, and presses on the panel are posted to the parent as copied events.
 */
#include "AboutDetailCat.h"

#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

CAboutDetailCat::CAboutDetailCat(QWidget* anchor, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint), m_anchor(anchor), m_parent(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_FormAbout();
  m_form->setupUi(this);
  AddEscShortcut(this, parent, SLOT(OnEscClicked()));
}

void CAboutDetailCat::SetDetailText(const QString& title, const QString& second,
                                    const QString& version) {
  if (!title.isEmpty()) m_form->get_labelTitle()->setText(title);
  if (!second.isEmpty()) m_form->get_labelCopyright()->setText(second);
  if (!version.isEmpty()) m_form->get_labelVersion()->setText(version);
}

void CAboutDetailCat::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  // The panel's right edge sits 10 pixels left of the anchor's origin; an anchor at x=500 and a
  // width of 200 give x=290.
  move(g.x() - width() - 10, g.y());
}

// A press on the panel reaches the page as if it had been made there.
void CAboutDetailCat::mousePressEvent(QMouseEvent* event) {
  if (m_parent) QCoreApplication::postEvent(m_parent, new QMouseEvent(*event));
}

void CAboutDetailCat::showEvent(QShowEvent* event) {
  AdjustPosition();
  QDialog::showEvent(event);
}

void CAboutDetailCat::hideEvent(QHideEvent* event) {
  // Only the version label is reset, to a single space; the empty title and second line leave
  // their labels as they are.
  SetDetailText(QString(), QString(), QStringLiteral(" "));
  QDialog::hideEvent(event);
}
