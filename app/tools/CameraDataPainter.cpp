// Writes the camera program's data files into the program folder: the wait
// animation ("WaitImage/Loading_1.png" ... "Loading_12.png" and the 8-bit
// mask "Loading_Mask.bmp"), the shutter sound "TakePhoto.wav" and the
// program icon "Camera.ico".
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// Twelve frames of 96x96 pixels; kFrames also sets the number of spokes in each frame.
const int kFrames = 12;
const int kSize = 96;

QImage SpinnerFrame(int frame) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(32, 32, 32));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(kSize / 2.0, kSize / 2.0);
  for (int i = 0; i < kFrames; ++i) {
    // The lit spoke walks round; the ones behind it fade.
    const int age = (frame - i + kFrames) % kFrames;
    // Alpha drops by 200/12 for each step of age. The lit spoke, at age 0, gets 255; age 6 gets
    // 255-100=155; the oldest, at age 11, gets 255-183=72.
    const int alpha = 255 - age * 200 / kFrames;
    painter.save();
    // Each spoke is an 8-pixel-wide rounded bar lying from 42% to 22% of the size above the
    // centre, turned 30 degrees further for each spoke.
    painter.rotate(360.0 * i / kFrames);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, alpha));
    painter.drawRoundedRect(QRectF(-4, -kSize * 0.42, 8, kSize * 0.2), 4, 4);
    painter.restore();
  }
  return image;
}

// Uses an 8-bit palette in which index i is grey i. Pixels whose centre lies inside the inscribed
// circle of radius 48 get 255, and the rest stay 0.
QImage Mask() {
  QImage mask(kSize, kSize, QImage::Format_Indexed8);
  mask.setColorCount(256);
  for (int i = 0; i < 256; ++i) mask.setColor(i, qRgb(i, i, i));
  mask.fill(0);
  const double r = kSize / 2.0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (std::hypot(x + 0.5 - r, y + 0.5 - r) <= r) mask.setPixel(x, y, 255);
  return mask;
}

bool WriteShutterSound(const QString& path) {
  const int rate = 22050;
  // An eighth of a second at this rate: 2756 mono samples of 16 bits.
  const int samples = rate / 8;
  QByteArray pcm;
  pcm.reserve(samples * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The decay rate of 40 per second leaves exp(-5), under 1% of the start, at the last sample.
    const double envelope = std::exp(-t * 40.0);
    const double click = std::sin(2 * M_PI * 1800 * t) * 0.6 + std::sin(2 * M_PI * 700 * t) * 0.4;
    // The two sine weights add up to 1, so the peak stays below 26000, inside the 16-bit range.
    const qint16 value = static_cast<qint16>(click * envelope * 26000);
    // Each sample is stored low byte first, as WAV PCM data expects.
    pcm.append(static_cast<char>(value & 0xff));
    pcm.append(static_cast<char>((value >> 8) & 0xff));
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // The RIFF size counts 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data header, plus
  // the samples.
  out << quint32(36 + pcm.size());
  out.writeRawData("WAVEfmt ", 8);
  // The fmt chunk: size 16, PCM format 1, one channel, the rate, a byte rate of rate*2, block
  // align 2 and 16 bits per sample.
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(pcm.size());
  out.writeRawData(pcm.constData(), pcm.size());
  // The stream status catches write failures that happen after the file opened.
  return out.status() == QDataStream::Ok;
}

QImage Icon() {
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 110, 200));
  painter.drawRoundedRect(QRectF(2, 8, 28, 20), 4, 4);
  painter.drawRect(QRectF(10, 5, 12, 5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(16, 18), 7, 7);
  painter.setBrush(QColor(20, 20, 20));
  painter.drawEllipse(QPointF(16, 18), 4.5, 4.5);
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Returns 2 when no output folder is given and 1 on any failed write; the first failure stops
  // the remaining files.
  if (argc < 2) return 2;
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("WaitImage"))) return 1;
  for (int i = 0; i < kFrames; ++i)
    if (!SpinnerFrame(i).save(out.filePath(QStringLiteral("WaitImage/Loading_%1.png").arg(i + 1))))
      return 1;
  if (!Mask().save(out.filePath(QStringLiteral("WaitImage/Loading_Mask.bmp")), "BMP")) return 1;
  if (!WriteShutterSound(out.filePath(QStringLiteral("TakePhoto.wav")))) return 1;
  // The icon in the ICO container where Qt's plug-in is there, else PNG bytes.
  if (!Icon().save(out.filePath(QStringLiteral("Camera.ico")), "ICO") &&
      !Icon().save(out.filePath(QStringLiteral("Camera.ico")), "PNG"))
    return 1;
  return 0;
}
