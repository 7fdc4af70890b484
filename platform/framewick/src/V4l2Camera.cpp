/*
 * Finds V4L2 capture nodes with direct ioctls and turns them into catalogue entries. It then opens
 * one through libavdevice, decodes its packets and scales each picture with swscale into the
 * caller's YUYV422 frame. Private owns every libav object. close frees them from any state and is
 * called on start, on failure, on stop and on destruction. start must succeed before read returns
 * frames; until then read returns false.
 */
#include "V4l2Camera.h"

#include "DeviceCatalog.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace framewick {

namespace {

struct Capabilities {
  QString card;
  QString bus;
  bool mjpeg = false;
  QVector<QSize> sizes;
};

// Enumeration stops at the first error or at the first size that is not discrete, so stepwise or
// continuous ranges add nothing. Sizes offered by both formats are kept once, and odd widths are
// dropped.
void addSizes(int fd, uint32_t format, QVector<QSize>& sizes) {
  v4l2_frmsizeenum fs = {};
  fs.pixel_format = format;
  for (fs.index = 0; ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
    if (fs.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
    const QSize s(static_cast<int>(fs.discrete.width), static_cast<int>(fs.discrete.height));
    if (!sizes.contains(s) && s.width() % 2 == 0) sizes << s;
  }
}

bool queryCapture(const QString& path, Capabilities* out) {
  // Non-blocking, so opening a busy node does not wait.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
  if (fd < 0) return false;
  v4l2_capability cap = {};
  bool ok = ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node rather than the whole
  // device.
  const uint32_t caps =
      (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  ok = ok && (caps & V4L2_CAP_VIDEO_CAPTURE);
  if (ok) {
    out->card = QString::fromUtf8(reinterpret_cast<const char*>(cap.card));
    out->bus = QString::fromUtf8(reinterpret_cast<const char*>(cap.bus_info));
    v4l2_fmtdesc fmt = {};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (fmt.index = 0; ioctl(fd, VIDIOC_ENUM_FMT, &fmt) == 0; ++fmt.index) {
      if (fmt.pixelformat == V4L2_PIX_FMT_YUYV || fmt.pixelformat == V4L2_PIX_FMT_MJPEG) {
        out->mjpeg = out->mjpeg || fmt.pixelformat == V4L2_PIX_FMT_MJPEG;
        addSizes(fd, fmt.pixelformat, out->sizes);
      }
    }
    // A node counts only if it captures video and lists at least one usable size in YUYV or MJPEG.
    ok = !out->sizes.isEmpty();
  }
  ::close(fd);
  return ok;
}

// What the kernel says of the port of a USB camera: "fixed" for one built
// into the machine, "removable", or "unknown" (empty when not told).
QString removableOf(const QString& node) {
  // Reads the removable attribute one level above the node's device directory. It is empty when
  // the file cannot be read.
  QFile file(QStringLiteral("/sys/class/video4linux/%1/device/../removable").arg(node));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(file.readAll()).trimmed();
}

}  // namespace

// "platform:…" gives true, an empty bus gives false, and a "usb-…" bus gives true only when
// removable is "fixed".
bool builtInByBus(const QString& bus, const QString& removable) {
  if (!bus.startsWith(QLatin1String("usb-")))
    return !bus.isEmpty();  // a camera of the board itself
  return removable == QLatin1String("fixed");
}

DeviceInfo realCamera(const QString& name, const QString& bus, const QVector<QSize>& sizes,
                      bool builtIn) {
  DeviceInfo d;
  d.moniker = QStringLiteral("@device:v4l2:%1:%2").arg(bus, name);
  d.name = name;
  d.source = SourceV4l2;
  d.sizes = sizes;
  d.builtIn = builtIn;
  return d;
}

struct V4l2Camera::Private {
  DeviceInfo device;
  AVFormatContext* input = nullptr;
  AVCodecContext* decoder = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  QSize size;

  void close() {
    // sws_freeContext leaves the pointer alone, so it is cleared by hand. The other free calls
    // null their own pointers, so close can run again.
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
  }
  bool openDecoder();
  bool decodeInto(Frame& frame);
};

V4l2Camera::V4l2Camera(const DeviceInfo& device) : d(std::make_unique<Private>()) {
  d->device = device;
}

V4l2Camera::~V4l2Camera() { d->close(); }

QVector<DeviceInfo> V4l2Camera::scan(const QString& root) {
  QVector<DeviceInfo> found;
  const QDir dir(root);
  const QStringList nodes =
      dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
  for (const QString& node : nodes) {
    Capabilities caps;
    const QString path = dir.filePath(node);
    if (!queryCapture(path, &caps)) continue;
    DeviceInfo d =
        realCamera(caps.card, caps.bus, caps.sizes, builtInByBus(caps.bus, removableOf(node)));
    // Replaces the card name with the node path, so nodes with the same bus and card name get
    // distinct monikers.
    d.moniker = QStringLiteral("@device:v4l2:%1:%2").arg(caps.bus, path);
    d.path = path;
    found << d;
  }
  return found;
}

bool V4l2Camera::Private::openDecoder() {
  // Only stream 0 is decoded. Anything allocated before a failure is freed by the caller's close.
  const AVStream* stream = input->streams[0];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return false;
  decoder = avcodec_alloc_context3(codec);
  if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0) return false;
  packet = av_packet_alloc();
  picture = av_frame_alloc();
  return avcodec_open2(decoder, codec, nullptr) >= 0 && packet && picture;
}

bool V4l2Camera::start(QSize size) {
  // Closes first, so a second start does not leak the previous input.
  d->close();
  avdevice_register_all();
  const AVInputFormat* format = av_find_input_format("video4linux2");
  if (!format) return false;
  const QSize source = d->device.sourceSizeFor(size);
  if (source.isEmpty()) return false;
  AVDictionary* options = nullptr;
  av_dict_set(
      &options, "video_size",
      QStringLiteral("%1x%2").arg(source.width()).arg(source.height()).toLatin1().constData(), 0);
  av_dict_set(&options, "framerate", "30", 0);
  const int opened = avformat_open_input(&d->input, QFile::encodeName(d->device.path).constData(),
                                         format, &options);
  av_dict_free(&options);
  if (opened < 0 || avformat_find_stream_info(d->input, nullptr) < 0 || d->input->nb_streams < 1 ||
      !d->openDecoder()) {
    d->close();
    return false;
  }
  d->size = size;
  return true;
}

void V4l2Camera::stop() { d->close(); }

bool V4l2Camera::Private::decodeInto(Frame& frame) {
  // The cached context is reused while the source and target sizes and formats stay the same, and
  // rebuilt when any of them changes.
  scaler = sws_getCachedContext(
      scaler, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
      frame.width, frame.height, AV_PIX_FMT_YUYV422, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  uint8_t* dst[1] = {frame.data.data()};
  const int dstStride[1] = {frame.stride()};
  sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, dst, dstStride);
  return true;
}

bool V4l2Camera::read(Frame& frame) {
  if (!d->input) return false;
  for (;;) {
    // Loops until one picture decodes. A packet that produces no picture yet makes it read the
    // next one.
    if (av_read_frame(d->input, d->packet) < 0) return false;  // unplugged or failed
    const int sent = avcodec_send_packet(d->decoder, d->packet);
    av_packet_unref(d->packet);
    if (sent < 0) continue;  // a damaged picture: wait for the next one
    if (avcodec_receive_frame(d->decoder, d->picture) == 0) {
      const bool ok = d->decodeInto(frame);
      // The picture is released after conversion, so the next receive starts from an empty frame.
      av_frame_unref(d->picture);
      return ok;
    }
  }
}

}  // namespace framewick
