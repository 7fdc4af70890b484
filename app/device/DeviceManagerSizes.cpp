// Capture sizes, record format, bitrate and the options applied at open.
#include "DeviceManager.h"

#include "AnalogBase.h"
#include "ControlCommands.h"
#include "Grabwell.h"
#include "SystemVersion.h"
#include "framewick/RecordFormats.h"

#include <QVector>

namespace {

// kScaleBit is set when the chosen capability exceeds the max preview size; kMirrorBit carries the
// inward camera's flip setting.
const int kScaleBit = 4096;
const int kMirrorBit = 16384;

bool fitsWithin(const QSize& size, const QSize& limit) {
  return size.width() <= limit.width() && size.height() <= limit.height();
}

struct BitrateRow {
  int maxWidth, maxHeight, bitrate;
};

// Rows are tried in order, and the first row whose width and height limits both hold wins; a size
// beyond every row gets kDefaultBitrate. For example, 640x480 gives 1536000, 800x600 gives 7680000
// and 1920x1080 gives 3000000.
const BitrateRow kBitrates[] = {
    {160, 120, 256000},  {176, 144, 512000},   {320, 240, 768000},
    {640, 480, 1536000}, {1024, 768, 7680000}, {1280, 1024, 2800000},
};
const int kDefaultBitrate = 3000000;

}  // namespace

// Yields 0x0 for a null control or when GetCapability leaves the pair unwritten.
QSize CDeviceManager::Capability(CAnalogBase* control, int i) {
  int widthHeight[2] = {0, 0};
  if (control) control->GetCapability(i, widthHeight);
  return QSize(widthHeight[0], widthHeight[1]);
}

// Sizes apply only to an open device that is not a digital tuner.
bool CDeviceManager::UsableForSizes(int index) {
  // Kind 3 is kDigitalTuner.
  return m_deviceList && GetDeviceKind(index) != 3 && Control(index);
}

int CDeviceManager::GetCapabilityCount(int index) {
  if (GetDeviceKind(index) == 3) return 0;
  CAnalogBase* control = AnalogControl(index);
  return control ? control->GetCapabilityCount() : 0;
}

int CDeviceManager::GetCapability(int index, int i, QSize* size) {
  // A negative index means "no capability" and never reaches the engine.
  if (!size || !UsableForSizes(index) || i < 0 || i >= GetCapabilityCount(index)) return 0;
  CAnalogBase* control = AnalogControl(index);
  if (!control) return 0;
  int widthHeight[2] = {0, 0};
  *size = QSize(0, 0);
  if (control->GetCapability(i, widthHeight) != 0) return 0;
  *size = QSize(widthHeight[0], widthHeight[1]);
  return 1;
}

// Without a stored quality (negative), the widest capability is picked, the earliest on ties; a
// stored value is clamped to count - 1. The result is saved back separately for the inward and
// other cameras. Widths 640, 1280, 1280 give 1; with no capabilities, a stored value becomes -1.
int CDeviceManager::GetPreviewQualityIndex(int index) {
  if (!Control(index)) return 0;
  const int count = GetCapabilityCount(index);
  const int inward = IsInwardCamera(index);
  int quality = -1;
  m_config.GetPreviewQuality(inward, &quality);
  if (quality < 0) {
    quality = 0;
    int bestWidth = count > 0 ? Capability(AnalogControl(index), 0).width() : 0;
    for (int i = 1; i < count; ++i) {
      const int width = Capability(AnalogControl(index), i).width();
      if (width > bestWidth) {
        bestWidth = width;
        quality = i;
      }
    }
  } else {
    quality = qMin(quality, count - 1);
  }
  m_config.SetPreviewQuality(inward, quality);
  return quality;
}

int CDeviceManager::GetCaptureSize(int index, QSize* size, int current) {
  CBaseControl* control = Control(index);
  if (!m_deviceList || !size || !control) return 0;
  const int quality = GetPreviewQualityIndex(index);
  // With current at 0 and a quality inside the list, the configured capability size is returned;
  // otherwise the size the control is using now is read.
  if (!current && quality < GetCapabilityCount(index)) {
    *size = QSize(0, 0);
    return GetCapability(index, quality, size);
  }
  int width = 0, height = 0;
  const int status = control->GetVideoSize(&width, &height);
  *size = QSize(width, height);
  return status == 0 ? 1 : 0;
}

int CDeviceManager::GetMaxPreviewSize(QSize* size) const {
  // The defaults of 1024x768 apply when the camera config lacks these keys.
  if (!size) return 0;
  *size = QSize(static_cast<int>(CameraConfUInt(QStringLiteral("Preview/MaxWidth"), 1024)),
                static_cast<int>(CameraConfUInt(QStringLiteral("Preview/MaxHeight"), 768)));
  return 1;
}

int CDeviceManager::ScaleFlagFor(int index, int flags) {
  int quality = GetPreviewQualityIndex(index);
  // An out-of-range quality falls back to capability 0.
  if (quality >= GetCapabilityCount(index) || quality < 0) quality = 0;
  QSize maxSize;
  GetMaxPreviewSize(&maxSize);
  const QSize capability = Capability(AnalogControl(index), quality);
  return fitsWithin(capability, maxSize) ? (flags & ~kScaleBit) : (flags | kScaleBit);
}

int CDeviceManager::UpdateScaleFlag(int index, int* flags) {
  if (!flags || !UsableForSizes(index)) return 0;
  *flags = ScaleFlagFor(index, *flags);
  return 1;
}

int CDeviceManager::UpdateScaleFlagOnDevice(int index) {
  if (!UsableForSizes(index)) return 0;
  CBaseControl* control = Control(index);
  control->SetOptionFlags(ScaleFlagFor(index, control->GetOptionFlags()));
  return 1;
}

int CDeviceManager::ApplyCaptureSize(int index, int restart) {
  if (!UsableForSizes(index)) return 0;
  CBaseControl* control = Control(index);
  CAnalogBase* analog = AnalogControl(index);
  int quality = GetPreviewQualityIndex(index);
  if (quality >= GetCapabilityCount(index) || quality < 0) quality = 0;
  QSize maxSize;
  GetMaxPreviewSize(&maxSize);
  const QSize capability = Capability(analog, quality);
  // A capability that exceeds the limit in either dimension is replaced by the limit itself, so
  // 1280x720 under 1024x768 targets 1024x768.
  const QSize target = fitsWithin(capability, maxSize) ? capability : maxSize;
  int bitrate = 0;
  GetRecordBitrate(target.width(), target.height(), &bitrate);

  // unchanged starts as whether the target equals the last size set. When the previous capability
  // touched or exceeded the limit, further tests on the new capability can turn it false and force
  // a restart.
  const QSize& last = m_lastCapabilitySize;
  bool unchanged = target == m_lastCaptureSize;
  if (last.width() == maxSize.width() || last.height() == maxSize.height())
    unchanged = unchanged && fitsWithin(capability, maxSize);
  if (last.width() > maxSize.width() || last.height() > maxSize.height())
    unchanged = unchanged && capability.width() != maxSize.width() &&
                capability.height() != maxSize.height();

  // With restart and a change, the preview is stopped, the scale bit updated, the size set, flip
  // reapplied and the preview restarted, with rotation reapplied on success. Otherwise the size is
  // set in place and remembered only when the control accepts it.
  if (restart && !unchanged) {
    control->StopPreview(1, 1);
    UpdateScaleFlagOnDevice(index);
    if (analog) analog->SetCaptureSize(target.width(), target.height());
    ApplyFlip(index, 0);
    if (control->StartPreview(1, 1) == 0) ApplyRotation(m_rotationAngle);
    m_lastCaptureSize = target;
  } else if (analog && analog->SetCaptureSize(target.width(), target.height()) == 0) {
    m_lastCaptureSize = target;
  }
  if (analog) analog->SetVideoBitrate(0, bitrate, bitrate);
  control->SetRecordType(0, 0);
  m_lastCapabilitySize = capability;
  return 1;
}

// Switches to the size from GetRecordSize and stores it as both remembered sizes, so a later
// ApplyCaptureSize compares against it. It also clears kScaleBit and sets 48000 Hz audio.
int CDeviceManager::SetupRecordFormat(int index) {
  if (!UsableForSizes(index)) return 0;
  CBaseControl* control = Control(index);
  CAnalogBase* analog = AnalogControl(index);
  int width = 0, height = 0, bitrate = 0;
  GetRecordSize(control, &width, &height);
  GetRecordBitrate(width, height, &bitrate);
  if (analog) analog->SetCaptureSize(width, height);
  m_lastCaptureSize = m_lastCapabilitySize = QSize(width, height);
  if (analog) analog->SetVideoBitrate(1, bitrate, bitrate);
  control->SetRecordType(GetRecordType(), 0);
  control->SetOptionFlags(GrabwellSetFlag(control->GetOptionFlags(), kScaleBit, 0));
  ControlCommands::SetAudioFormat(*control, 2, 2, 48000);
  return 1;
}

int CDeviceManager::GetRecordSize(CBaseControl* control, int* width, int* height) {
  if (!width || !height) return 0;
  *width = *height = 0;
  auto* analog = dynamic_cast<CAnalogBase*>(control);
  if (!analog) return 0;
  int quality = 0;
  m_config.GetRecordQuality(&quality);
  const int count = analog->GetCapabilityCount();
  QVector<QSize> sorted;
  for (int i = 0; i < count; ++i) {
    const QSize size = Capability(analog, i);
    int at = 0;
    while (at < sorted.size() && sorted[at].width() <= size.width()) ++at;
    sorted.insert(at, size);
  }
  int position = -1;
  // Record quality 2 picks the narrowest size, 1 the second and any other value the third; with
  // the sizes above that gives 320, 640 and 1280. Too few capabilities return 0 with width and
  // height at 0.
  if (quality == 2)
    position = count > 0 ? 0 : -1;
  else if (quality == 1)
    position = count >= 2 ? 1 : -1;
  else
    position = count >= 3 ? 2 : -1;
  if (position < 0) return 0;
  *width = sorted[position].width();
  *height = sorted[position].height();
  return 1;
}

int CDeviceManager::GetRecordBitrate(int width, int height, int* bitrate) const {
  int value = kDefaultBitrate;
  for (const BitrateRow& row : kBitrates) {
    if (width <= row.maxWidth && height <= row.maxHeight) {
      value = row.bitrate;
      break;
    }
  }
  if (bitrate) *bitrate = value;
  return value;
}

qint64 CDeviceManager::GetRemainingRecordSeconds(int index, qint64 freeBytes) {
  if (!m_deviceList || freeBytes <= 0 || !UsableForSizes(index)) return 0;
  int width = 0, height = 0;
  GetRecordSize(Control(index), &width, &height);
  const qint64 bitrate = GetRecordBitrate(width, height, nullptr);
  // The result is free bytes divided by (bitrate + 78600), times 8. With a bitrate of 3000000 the
  // divisor is 3078600, so 30786000 free bytes give 10 * 8 = 80.
  return (freeBytes / (bitrate + 78600)) * 8;
}

int CDeviceManager::GetRecordType() const {
  const QString key =
      IsWindows7OrLater() ? QStringLiteral("Record/Win7Type") : QStringLiteral("Record/Type");
  // Windows 7 and later read a separate key; both keys default to framewick::RecordMp4.
  return static_cast<int>(CameraConfUInt(key, framewick::RecordMp4));
}

int CDeviceManager::ApplyOpenOptions(int index) {
  VideoDeviceRecord* record = nullptr;
  if (!m_deviceList || m_deviceList->GetDevice(index, &record) != 0) return 0;
  CBaseControl* control = m_deviceList->FindControl(record);
  if (!control) return 0;
  // The flags are assembled on a local copy and written with one SetOptionFlags call at the end,
  // after ApplyCaptureSize and the renderer choice.
  int flags = control->GetOptionFlags();
  flags = GrabwellSetFlag(flags, 2, 1);
  flags = GrabwellSetFlag(flags, 1, 0);
  flags = GrabwellSetFlag(flags, 4, 0);
  flags = GrabwellSetFlag(flags, 16, 1);
  UpdateScaleFlag(index, &flags);
  flags = GrabwellSetFlag(flags, 8192, 1);
  int mirror = 0;
  if (IsInwardCamera(index)) m_config.GetFlip(&mirror);
  flags = GrabwellSetFlag(flags, kMirrorBit, mirror ? 1 : 0);
  const int capable = GrabwellHasCapability(record) ? 1 : 0;
  flags = GrabwellSetFlag(flags, 512, capable);
  flags = GrabwellSetFlag(flags, 1024, capable);
  // Bit 2048 is set for every kind except kWebcam (4).
  flags = GrabwellSetFlag(flags, 2048, GetDeviceKind(index) != 4 ? 1 : 0);
  ApplyCaptureSize(index, 0);
  // Vista and later use the Render keys and older systems the XPRender keys; in each case the
  // renderer is set only when its Support key is nonzero.
  if (IsVistaOrLater()) {
    if (CameraConfUInt(QStringLiteral("Render/SupportVideoRender"), 0))
      control->SetVideoRenderer(
          static_cast<int>(CameraConfUInt(QStringLiteral("Render/VideoRender"), 3)));
  } else if (CameraConfUInt(QStringLiteral("XPRender/SupportVideoRender"), 0)) {
    control->SetXPRenderer(
        static_cast<int>(CameraConfUInt(QStringLiteral("XPRender/VideoRender"), 2)),
        static_cast<int>(CameraConfUInt(QStringLiteral("XPRender/WindowLess"), 0)));
  }
  return control->SetOptionFlags(flags) == 0 ? 1 : 0;
}
