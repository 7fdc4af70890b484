/*
 * A frameless device settings dialog shown over a screen mask. It reads its values from m_settings
 * each time it shows and writes them back on OK. SetResolutionList fills the image sizes and the
 * flicker choice for a device. showEvent loads the delay, record quality, schedule, flip and
 * enhance values, then centres the dialog and the mask over maskParent. Record-quality changes are
 * saved at once and signalled to the page, and Cancel restores the quality read at show. The
 * number fields are read-only: a release on them opens a modal text pad whose result comes back
 * through a slot for each field.
 */
#include "DeviceSettingDlg.h"

#include "CoreDeps.h"
#include "IOrvPluginHost.h"
#include "QComboBoxItemDelegate.h"
#include "ScreenMaskDlg.h"
#include "WorkArea.h"
#include "WinExtras.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

const int kComboIndent = 10;
// A flip checkbox text measuring 350 pixels or more is wrapped to that width.
const int kFlipTextLimit = 350;
// Width of the spin box the button sizes are measured on, and the room left
// beside the widest number (text margins and cursor).
const int kProbeWidth = 400;
// Worked example: an edit field of 360 in the 400-pixel probe leaves 40 for the buttons, and a
// maximum of 99 measuring 14 pixels then needs 40+14+8=62.
const int kNumberPadding = 8;
const char* const kCornerImages[4] = {
    ":/Common/UI Resources/Common/Dialogs and Settings/dialog mask/dialog_mask1.png",
    ":/Common/UI Resources/Common/Dialogs and Settings/dialog mask/dialog_mask2.png",
    ":/Common/UI Resources/Common/Dialogs and Settings/dialog mask/dialog_mask3.png",
    ":/Common/UI Resources/Common/Dialogs and Settings/dialog mask/dialog_mask4.png"};

}  // namespace

CDeviceSettingDlg::CDeviceSettingDlg(QWidget* maskParent, COrvCameraMainPage* page)
  : win32::MessageWidget<QDialog>(page, Qt::FramelessWindowHint),
    m_maskParent(maskParent),
    m_page(page) {
  // The mask is owned here and deleted in the destructor. AdjustPosition sizes it to maskParent
  // and showEvent shows it.
  m_mask = new ScreenMaskDlg(maskParent);
  m_mask->SetFrontWindow(this);
  m_form = NewFormFactory()->create_DeviceSetting();
  m_form->setupUi(this);
  // The corner mask is computed only here, from the size the form gives the dialog in setupUi.
  ComputeCornerMask();
  setMask(m_cornerMask);
  // Delegates cover only the rows present at this point.
  SetRowDelegates(m_form->get_comboBox_VideoQuality());

  connect(m_form->get_comboBox_VideoQuality(), SIGNAL(currentIndexChanged(int)), this,
          SLOT(currentVideoQChanged(int)));
  connect(m_form->get_btnOk_2(), SIGNAL(clicked()), this, SLOT(btnOKClicked()));
  connect(m_form->get_btnCancel_2(), SIGNAL(clicked()), this, SLOT(btnCancelClicked()));
  connect(m_form->get_btnclose(), SIGNAL(clicked()), this, SLOT(btnCancelClicked()));
  if (page) {
    // The page receives the quality signals only when one was given.
    connect(this, SIGNAL(signalRecordQualityChanged(bool)), page, SLOT(RecordQualityChanged(bool)));
    connect(this, SIGNAL(signalPreviewQualityChanged()), page, SLOT(PreviewQualityChanged()));
  }
  AddEscShortcut(this, this, SLOT(btnCancelClicked()));
  // Repositions on screen geometry or display changes only while the dialog is visible; showEvent
  // places it on each show.
  const auto follow = [this] {
    if (isVisible()) PlaceWithinReach();
  };
  if (maskParent) FollowScreenGeometry(maskParent, this, follow);
  FollowDisplayChanges(this, follow);

  for (QSpinBox* field : NumberFields()) {
    // Each spin box's inner line edit is made read-only and filtered, so a release on it opens the
    // text pad instead of typing.
    if (auto* edit = field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"))) {
      edit->setReadOnly(true);
      edit->installEventFilter(this);
    }
  }
  for (QSpinBox* field : NumberFields()) {
    WidenForBothButtons(field);
    // Switches off the pen's press-and-hold right click on the field.
    winx::SetPropW(win32::hwndOf(field), u"MicrosoftTabletPenServiceProperty",
                   reinterpret_cast<HANDLE>(1));
    field->setContextMenuPolicy(Qt::NoContextMenu);
  }
  m_form->get_lblTitle()->installEventFilter(this);

  QCheckBox* flip = m_form->get_chkFlip();
  const QFontMetrics metrics(flip->font());
  if (metrics.horizontalAdvance(flip->text()) >= kFlipTextLimit)
    flip->setText(WrapTextByWidth(flip->text(), metrics, kFlipTextLimit));
}

CDeviceSettingDlg::~CDeviceSettingDlg() {
  // m_textPad is normally null here, because OpenTextPad deletes it and resets it after exec.
  m_form->get_lblTitle()->removeEventFilter(this);
  m_editBoxes.clear();
  delete m_textPad;
  delete m_mask;
  // The delegates have no parent and are owned by m_delegates.
  qDeleteAll(m_delegates);
}

// The skin puts the minus button left and the plus button right of the
// number, while a spin box's size hint leaves room for one button only: the
// field is made wide enough for both buttons and its widest value.
void CDeviceSettingDlg::WidenForBothButtons(QSpinBox* field) {
  // Measures the edit field inside a probe rectangle kProbeWidth wide; whatever is left of the
  // probe width is taken by the buttons and the frame.
  QStyleOptionSpinBox option;
  option.initFrom(field);
  option.rect = QRect(0, 0, kProbeWidth, field->sizeHint().height());
  option.subControls = QStyle::SC_All;
  option.frame = field->hasFrame();
  const QRect number = field->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                      QStyle::SC_SpinBoxEditField, field);
  const int buttons = kProbeWidth - number.width();
  const int widest = field->fontMetrics().horizontalAdvance(QString::number(field->maximum()));
  const int needed = buttons + widest + kNumberPadding;
  // Only ever raises the minimum width, never lowers it.
  if (field->minimumWidth() < needed) field->setMinimumWidth(needed);
}

QList<QSpinBox*> CDeviceSettingDlg::NumberFields() const {
  return {m_form->get_spinBox_DelayTime(), m_form->get_spinBox_RecordHour(),
          m_form->get_spinBox_RecordMin(), m_form->get_spinBox_RecordSec()};
}

int CDeviceSettingDlg::IsInward() const {
  // With no page, the camera is treated as not inward (0).
  return m_page ? m_page->IsInwardCamera(m_deviceIndex) : 0;
}

void CDeviceSettingDlg::SetRowDelegates(QComboBox* combo) {
  auto* delegate = new QComboBoxItemDelegate(kComboIndent);
  m_delegates.append(delegate);
  // All current rows share one delegate; rows added later are not covered.
  if (auto* view = combo->view())
    for (int row = 0; row < combo->count(); ++row) view->setItemDelegateForRow(row, delegate);
}

// Window mask with the four rounded corners of the dialog images cut out.
void CDeviceSettingDlg::ComputeCornerMask() {
  QImage image(size(), QImage::Format_MonoLSB);
  image.setColorCount(2);
  // Palette index 0 is color1, so the image filled with 0 lies wholly inside the mask before the
  // corner images are drawn.
  image.setColor(0, QColor(Qt::color1).rgba());
  image.setColor(1, QColor(Qt::color0).rgba());
  image.fill(0);
  QPainter painter(&image);
  for (int corner = 0; corner < 4; ++corner) {
    const QImage cornerImage(QString::fromUtf8(kCornerImages[corner]));
    // A corner image that fails to load is skipped, so that corner stays uncut.
    if (cornerImage.isNull()) continue;
    // Even indexes sit at the left and indexes below 2 at the top; a 20-pixel corner 3 on a
    // 400x300 dialog is drawn at (380,280).
    const int x = (corner % 2 == 0) ? 0 : image.width() - cornerImage.width();
    const int y = (corner < 2) ? 0 : image.height() - cornerImage.height();
    painter.drawImage(x, y, cornerImage);
  }
  painter.end();
  m_cornerMask = QBitmap::fromImage(image);
}

void CDeviceSettingDlg::SetResolutionList(int, int deviceIndex,
                                          const QList<ResolutionEntry>& sizes) {
  // deviceIndex is stored first because IsInward reads it below.
  m_deviceIndex = deviceIndex;
  QComboBox* combo = m_form->get_comboBox_ImageSize();
  combo->clear();
  int stored = -1;
  m_settings.GetPreviewQuality(IsInward(), &stored);
  int selected = -1;
  for (const ResolutionEntry& entry : sizes) {
    combo->addItem(QStringLiteral("%1 x %2").arg(entry.width).arg(entry.height),
                   entry.capabilityIndex);
    // Selects the first row whose capability index equals the stored preview quality.
    if (selected == -1 && entry.capabilityIndex == stored) selected = combo->count() - 1;
  }
  // With no match, the stored value is taken as a row index and then clamped to the last row. A
  // stored 5 with 3 rows selects row 2, and an empty list gives -1, which means no selection.
  if (selected == -1) selected = stored;
  if (selected > combo->count() - 1) selected = combo->count() - 1;
  // Delegates are applied after the list is refilled, because SetRowDelegates covers only existing
  // rows; each call adds one more delegate to m_delegates.
  SetRowDelegates(combo);
  combo->setCurrentIndex(selected);

  // The flip option is visible only for an inward camera.
  m_form->get_chkFlip()->setVisible(IsInward() != 0);

  const bool supported = m_page && m_page->IsFlickerSupported();
  const int flicker = supported ? m_page->GetFlicker() : -1;
  QRadioButton* hz50 = m_form->get_radio_Flicker1();
  QRadioButton* hz60 = m_form->get_radio_Flicker2();
  // A flicker of 0 makes both radios uncheckable, 1 checks hz50 and 2 checks hz60. When flicker is
  // unsupported, or for any other value, the label and the flicker frame are hidden.
  if (supported && flicker == 0) {
    hz50->setCheckable(false);
    hz60->setCheckable(false);
  } else if (supported && flicker == 1) {
    hz50->setChecked(true);
  } else if (supported && flicker == 2) {
    hz60->setChecked(true);
  } else {
    m_form->get_label()->hide();
    m_form->get_FlickerFrame()->hide();
  }
}

void CDeviceSettingDlg::SetDiskInfo(const QString& freeSpace, const QString& recordTime) {
  if (!freeSpace.isEmpty()) m_form->get_label_HDD()->setText(freeSpace);
  if (!recordTime.isEmpty()) m_form->get_label_RecordTime()->setText(recordTime);
}

void CDeviceSettingDlg::AdjustPosition() {
  if (!m_maskParent) return;
  const QPoint g = m_maskParent->mapToGlobal(QPoint(0, 0));
  move(g.x() + (m_maskParent->width() - width()) / 2,
       g.y() + (m_maskParent->height() - height()) / 2);
  m_mask->setGeometry(g.x(), g.y(), m_maskParent->width(), m_maskParent->height());
}

void CDeviceSettingDlg::PlaceWithinReach() {
  AdjustPosition();
  KeepWithinWorkArea(this);
}

void CDeviceSettingDlg::showEvent(QShowEvent* event) {
  // Every show reads the values again from m_settings, which drops edits left from a cancelled
  // earlier visit.
  int delay = 0;
  m_settings.GetCaptureDelay(&delay);
  m_form->get_spinBox_DelayTime()->setValue(delay);

  // The quality at show time is kept so that Cancel can restore it and OK can tell whether it
  // changed.
  m_settings.GetRecordQuality(&m_recordQualityAtShow);
  m_form->get_comboBox_VideoQuality()->setCurrentIndex(m_recordQualityAtShow);

  qint64 seconds = 0;
  m_settings.GetScheduleRecordTime(&seconds);
  // A positive schedule is split into the fields; 3725 seconds gives 1 hour, 2 minutes and 5
  // seconds.
  if (seconds > 0) {
    m_form->get_radio_RecordTime()->setChecked(true);
    m_form->get_spinBox_RecordHour()->setValue(static_cast<int>(seconds / 3600));
    m_form->get_spinBox_RecordMin()->setValue(static_cast<int>((seconds % 3600) / 60));
    m_form->get_spinBox_RecordSec()->setValue(static_cast<int>(seconds % 60));
  } else {
    m_form->get_spinBox_RecordHour()->setValue(0);
    m_form->get_spinBox_RecordMin()->setValue(0);
    m_form->get_spinBox_RecordSec()->setValue(0);
    m_form->get_radio_RecordFree()->setChecked(true);
  }

  int flip = 0, enhance = 0;
  m_settings.GetFlip(&flip);
  m_settings.GetAutoEnhance(&enhance);
  m_form->get_chkFlip()->setChecked(flip != 0);
  m_form->get_chkAutoEnhance()->setChecked(enhance != 0);

  // The dialog is placed before the mask shows and before the base showEvent runs.
  PlaceWithinReach();
  emit signalRecordQualityChanged(false);
  m_mask->show();
  QDialog::showEvent(event);
}

void CDeviceSettingDlg::currentVideoQChanged(int index) {
  int old = 0;
  m_settings.GetRecordQuality(&old);
  // A combo change is written at once, and signalled with false only when it differs from the
  // stored value.
  m_settings.SetRecordQuality(index);
  if (index != old) emit signalRecordQualityChanged(false);
}

void CDeviceSettingDlg::btnOKClicked() {
  close();
  m_settings.TakeWriteFailure();  // OK writes every value again: its own writes decide
  m_settings.SetCaptureDelay(static_cast<unsigned>(m_form->get_spinBox_DelayTime()->value()));

  QComboBox* sizes = m_form->get_comboBox_ImageSize();
  const int capability =
      sizes->currentIndex() >= 0 ? static_cast<int>(sizes->currentData(Qt::UserRole).toUInt()) : 0;
  m_settings.SetPreviewQuality(IsInward(), capability);

  const int quality = m_form->get_comboBox_VideoQuality()->currentIndex();
  m_settings.SetRecordQuality(quality);
  // Signals true only when the quality differs from the value read at show.
  if (quality != m_recordQualityAtShow) emit signalRecordQualityChanged(true);

  qint64 limit = 0;
  // Free recording writes 0. Timed recording sums the fields: 1 hour, 2 minutes and 5 seconds give
  // 3725.
  if (m_form->get_radio_RecordTime()->isChecked())
    limit = m_form->get_spinBox_RecordSec()->value() +
            60 * static_cast<qint64>(m_form->get_spinBox_RecordMin()->value()) +
            3600 * static_cast<qint64>(m_form->get_spinBox_RecordHour()->value());
  m_settings.SetScheduleRecordTime(limit);

  const int flip = m_form->get_chkFlip()->isChecked() ? 1 : 0;
  const int enhance = m_form->get_chkAutoEnhance()->isChecked() ? 1 : 0;
  m_settings.SetFlip(&flip);
  m_settings.SetAutoEnhance(&enhance);

  if (m_page && m_page->IsFlickerSupported()) {
    int flicker = 0;
    // Flicker is 1 or 2 for whichever radio is checked, and 0 when neither is.
    if (m_form->get_radio_Flicker1()->isChecked())
      flicker = 1;
    else if (m_form->get_radio_Flicker2()->isChecked())
      flicker = 2;
    m_page->SetFlicker(flicker);
  }
  // Reports a failure from any write made since the TakeWriteFailure call above.
  if (m_settings.TakeWriteFailure()) emit signalSettingsNotSaved();
  // Emitted whether or not the writes succeeded.
  emit signalPreviewQualityChanged();
}

void CDeviceSettingDlg::btnCancelClicked() {
  close();
  // Restores both the combo and the saved record quality to the show-time value, undoing the
  // writes that currentVideoQChanged made at once.
  m_form->get_comboBox_VideoQuality()->setCurrentIndex(m_recordQualityAtShow);
  m_settings.SetRecordQuality(m_recordQualityAtShow);
}

void CDeviceSettingDlg::sltEditText4ShootTime(QString text, int) {
  // toInt gives 0 for text that is not a number, and setValue clamps to the spin box's range.
  m_form->get_spinBox_DelayTime()->setValue(text.toInt());
}

void CDeviceSettingDlg::SetRecordTimeField(QSpinBox* field, const QString& text) {
  const int value = text.toInt();
  field->setValue(value);
  // Any positive value switches to timed recording; 0 leaves the radio choice as it is.
  if (value > 0) m_form->get_radio_RecordTime()->setChecked(true);
}

void CDeviceSettingDlg::sltEditText4Hour(QString text, int) {
  SetRecordTimeField(m_form->get_spinBox_RecordHour(), text);
}

void CDeviceSettingDlg::sltEditText4Min(QString text, int) {
  SetRecordTimeField(m_form->get_spinBox_RecordMin(), text);
}

void CDeviceSettingDlg::sltEditText4Sec(QString text, int) {
  SetRecordTimeField(m_form->get_spinBox_RecordSec(), text);
}

void CDeviceSettingDlg::OpenTextPad(QSpinBox* field) {
  EditBoxRecord record;
  record.text = field->text();
  record.singleLine = true;
  record.allowEmpty = false;
  record.password = false;
  record.minimum = 0;
  // Pad limits are 0-10 for the delay, 0-99 for hours, and 0-59 for minutes and seconds.
  record.maximum = field == m_form->get_spinBox_DelayTime()    ? 10
                   : field == m_form->get_spinBox_RecordHour() ? 99
                                                               : 59;
  m_editBoxes.clear();
  m_editBoxes.append(record);

  // The pad area is the page's rectangle in global coordinates, or an empty rectangle when there
  // is no page.
  QRect area;
  if (m_page) {
    const QRect page = m_page->geometry();
    const QPoint topLeft = m_page->parentWidget()
                               ? m_page->parentWidget()->mapToGlobal(page.topLeft())
                               : page.topLeft();
    area = QRect(topLeft, page.size());
  }
  m_textPad = new CTextInPutWidget(area, this);
  // The pad's text comes back through the slot of the field that opened it.
  const char* slot =
      field == m_form->get_spinBox_DelayTime()    ? SLOT(sltEditText4ShootTime(QString, int))
      : field == m_form->get_spinBox_RecordHour() ? SLOT(sltEditText4Hour(QString, int))
      : field == m_form->get_spinBox_RecordMin()  ? SLOT(sltEditText4Min(QString, int))
                                                  : SLOT(sltEditText4Sec(QString, int));
  connect(m_textPad, SIGNAL(sigText4Index(QString, int)), this, slot);
  m_textPad->SetEditBoxList(m_editBoxes);
  m_textPad->SetCurrentIndex(0);

  IOrvPluginHost* host = m_page ? m_page->GetPluginHost() : nullptr;
  // The host is marked busy (-1) for as long as the modal pad runs and cleared (0) afterwards.
  if (host) host->SetBusy(-1);
  m_textPad->exec();
  delete m_textPad;
  m_textPad = nullptr;
  if (host) host->SetBusy(0);
}

bool CDeviceSettingDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_form->get_lblTitle()) {
    // Drags on the title label move the dialog, with the drag state kept in m_dragOrigin.
    if (HandleTitleDrag(this, m_form->get_lblTitle(), event, &m_dragOrigin)) return true;
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    // The line edit is a child of its spin box, so the watched object's parent identifies the
    // field.
    auto* field = qobject_cast<QSpinBox*>(watched->parent());
    if (field && NumberFields().contains(field)) {
      // The release still goes on to the base filter once the pad has closed.
      OpenTextPad(field);
      return QDialog::eventFilter(watched, event);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A touch tap on a read-only number field arrives as a gesture notification
// of the field's window; it is turned into a left-button press there.
bool CDeviceSettingDlg::winEvent(MSG* message, long*) {
  // Returns false in every case, so Qt keeps handling the message.
  if (message->message != WM_GESTURENOTIFY || !message->lParam) return false;
  const auto* notify = reinterpret_cast<const winx::GESTURENOTIFYSTRUCT*>(message->lParam);
  for (QSpinBox* field : NumberFields()) {
    HWND window = win32::hwndOf(field);
    if (window != notify->hwndTarget) continue;
    // The gesture location is in screen coordinates; it is converted to the field's client
    // coordinates before the press is sent.
    POINT point{notify->ptsLocation.x, notify->ptsLocation.y};
    winx::ScreenToClient(window, &point);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, winx::makeLParam(point.x, point.y));
    break;
  }
  return false;
}
