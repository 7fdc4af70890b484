/*
 * Builds the capture bar from its form and passes the record and take-photo clicks to the page.
 * The photo and video toggles choose which capture button is visible and announce the mode with
 * PreviewModeChanged. The page's own PreviewModeChanged sets the toggles back through
 * slotPreviewModeChanged. A countdown text on the photo button starts a fade that StartTextFade
 * keeps in m_textAnimation. Both toggles are filtered so SlideBetweenButtons sees their events.
 */
#include "FunctionBtnCat.h"

#include "ButtonSlide.h"
#include "CoreDeps.h"
#include "TextFade.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QPushButton>
#include <QTimeLine>

namespace {

// SetRecordFocus fills %1 with an image name, so focus changes only the checked look of the record
// button.
const char* const kRecordStyle =
    "QPushButton{background-color: rgba(255, 255, 255, 0);color: white;"
    "border-image: url(:/WebCam/UI Resources/Camera/video_normal.png);}"
    "QPushButton:pressed{border-image: url(:/WebCam/UI Resources/Camera/video_push.png);}"
    "QPushButton:disabled{border-image: url(:/WebCam/UI Resources/Camera/video_disable.png);}"
    "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/%1);}";

// ChangeTextColor fills %1 with the alpha of the disabled photo button's text.
const char* const kCountdownStyle =
    "QPushButton:disabled\t\t{\t\tcolor: rgba(255, 255, 255, %1);\t\t}";

}  // namespace

CFunctionBtnCat::CFunctionBtnCat(QWidget* anchor, COrvCameraMainPage* page, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint), m_anchor(anchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_RecSnapForm();
  m_form->setupUi(this);
  QObject* pageObject = page;
  // With no page, the record and photo clicks and the page's mode signal are left unconnected.
  if (pageObject) {
    connect(m_form->get_btnRecord(), SIGNAL(clicked(bool)), pageObject,
            SLOT(btnRecordClicked(bool)));
    connect(m_form->get_btnTakeAPhoto(), SIGNAL(clicked()), pageObject,
            SLOT(btnTakeAPhotoClicked()));
  }
  AddEscShortcut(this, pageObject, SLOT(OnEscClicked()));
  connect(m_form->get_btnPhoto(), SIGNAL(toggled(bool)), this, SLOT(btnPhotoToggled(bool)));
  connect(m_form->get_btnVideo(), SIGNAL(toggled(bool)), this, SLOT(btnVideoToggled(bool)));
  if (pageObject)
    connect(pageObject, SIGNAL(PreviewModeChanged(bool)), this, SLOT(slotPreviewModeChanged(bool)));
  // These filters are removed again in the destructor.
  m_form->get_btnPhoto()->installEventFilter(this);
  m_form->get_btnVideo()->installEventFilter(this);
}

CFunctionBtnCat::~CFunctionBtnCat() {
  m_form->get_btnPhoto()->removeEventFilter(this);
  m_form->get_btnVideo()->removeEventFilter(this);
  delete m_textAnimation;
}

void CFunctionBtnCat::AdjustPosition() {
  if (!m_anchor) return;
  const QPoint g = m_anchor->mapToGlobal(QPoint(0, 0));
  const int buttonHeight = m_form->get_btnTakeAPhoto()->height();
  // This offset lines the bar's top up with a photo button centred on the anchor: an anchor 400
  // high and a button 80 high give 160.
  const int offset = (m_anchor->height() - buttonHeight) / 2;
  move(g.x() + m_anchor->width() - width(), g.y() + offset);
  // Continuing that example, a panel height of 500 resizes the bar to 340, so its bottom lies 500
  // below the anchor's top. With the default 0, the size is left alone.
  if (m_panelHeight > buttonHeight + offset) resize(width(), m_panelHeight - offset);
}

void CFunctionBtnCat::DisableButtons(bool disable) {
  m_form->get_btnRecord()->setDisabled(disable);
  m_form->get_btnTakeAPhoto()->setDisabled(disable);
  m_form->get_btnPhoto()->setDisabled(disable);
  m_form->get_btnVideo()->setDisabled(disable);
}

void CFunctionBtnCat::SetRecordState(bool recording) {
  m_form->get_btnRecord()->setChecked(recording);
  // The record button keeps its enabled state; only the other three controls follow the recording
  // state.
  m_form->get_btnTakeAPhoto()->setDisabled(recording);
  m_form->get_btnPhoto()->setDisabled(recording);
  m_form->get_btnVideo()->setDisabled(recording);
}

void CFunctionBtnCat::SetRecordFocus(bool focus) {
  m_form->get_btnRecord()->setStyleSheet(
      QString::fromUtf8(kRecordStyle)
          .arg(focus ? QStringLiteral("video_focus.png") : QStringLiteral("video_normal.png")));
}

void CFunctionBtnCat::SetCountdownText(const QString& text, bool fadeOut) {
  if (text.isEmpty()) {
    // An empty text only clears the button and leaves any running fade alone.
    m_form->get_btnTakeAPhoto()->setText(QString());
    return;
  }
  StartTextAnimation(fadeOut);
  m_form->get_btnTakeAPhoto()->setText(text);
}

void CFunctionBtnCat::StartTextAnimation(bool fadeOut) {
  StartTextFade(this, &m_textAnimation, 128, 255, fadeOut);
}

void CFunctionBtnCat::ChangeTextColor(int alpha) {
  QPushButton* button = m_form->get_btnTakeAPhoto();
  button->setStyleSheet(QString::fromUtf8(kCountdownStyle).arg(alpha));
  // repaint draws at once rather than waiting for the event loop, so each fade step is drawn.
  button->repaint();
}

void CFunctionBtnCat::FinishAnimation() { FinishTextFade(this, &m_textAnimation); }

void CFunctionBtnCat::ShowRecordButton() {
  m_form->get_btnTakeAPhoto()->hide();
  m_form->get_btnRecord()->show();
}

void CFunctionBtnCat::btnPhotoToggled(bool checked) {
  // A toggle acts only when it becomes checked; its toggled(false) is ignored.
  if (!checked) return;
  m_form->get_btnRecord()->hide();
  m_form->get_btnTakeAPhoto()->show();
  emit PreviewModeChanged(true);
}

void CFunctionBtnCat::btnVideoToggled(bool checked) {
  if (!checked) return;
  ShowRecordButton();
  emit PreviewModeChanged(false);
}

// setChecked on a button that is already checked emits no toggled. So photo mode with the photo
// toggle already checked changes nothing. Video mode with the video toggle already checked only
// shows the record button again, without emitting PreviewModeChanged.
void CFunctionBtnCat::slotPreviewModeChanged(bool photo) {
  if (photo) {
    m_form->get_btnPhoto()->setChecked(true);
  } else if (m_form->get_btnVideo()->isChecked()) {
    ShowRecordButton();
  } else {
    m_form->get_btnVideo()->setChecked(true);
  }
}

void CFunctionBtnCat::showEvent(QShowEvent* event) {
  AdjustPosition();
  QDialog::showEvent(event);
}

bool CFunctionBtnCat::eventFilter(QObject* watched, QEvent* event) {
  // The helper's result is not used; the event always goes on to QDialog.
  SlideBetweenButtons(watched, event, m_form->get_btnPhoto(), m_form->get_btnVideo());
  return QDialog::eventFilter(watched, event);
}
