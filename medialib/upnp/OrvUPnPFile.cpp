/*
 * Holds one browsed item: its info, raw thumbnail bytes, a title key and a lazily made Pictures
 * block with a decoded pixmap and a thumbnail image. getPixmapSmall decodes the bytes (or converts
 * the image) once and caches the result in that block. saveMemory drops only the cached pixmap, so
 * a later call rebuilds it, while dropPictures removes every picture. Copies get their own
 * Pictures block.
 */
#include "OrvUPnPFile.h"

OrvUPnPFile::OrvUPnPFile() = default;

// The Pictures block is copied deeply, so two files never share one block.
OrvUPnPFile::OrvUPnPFile(const OrvUPnPFile& other)
  : ISlideShowFile(other),
    m_fileInfo(other.m_fileInfo),
    m_thumbnail(other.m_thumbnail),
    m_titleKey(other.m_titleKey),
    m_pictures(other.m_pictures ? std::make_unique<Pictures>(*other.m_pictures) : nullptr) {}

OrvUPnPFile& OrvUPnPFile::operator=(const OrvUPnPFile& other) {
  if (this == &other) return *this;
  m_fileInfo = other.m_fileInfo;
  m_thumbnail = other.m_thumbnail;
  m_titleKey = other.m_titleKey;
  // When both sides have a block, the existing one is overwritten rather than reallocated.
  if (!other.m_pictures)
    m_pictures.reset();
  else if (m_pictures)
    *m_pictures = *other.m_pictures;
  else
    m_pictures = std::make_unique<Pictures>(*other.m_pictures);
  return *this;
}

OrvUPnPFile::~OrvUPnPFile() = default;

QString OrvUPnPFile::getFullPath() { return m_fileInfo.localPath; }

QString OrvUPnPFile::getName() { return m_fileInfo.title; }

// Makes the block on first use, so the returned reference is valid until dropPictures resets it.
OrvUPnPFile::Pictures& OrvUPnPFile::pictures() {
  if (!m_pictures) m_pictures = std::make_unique<Pictures>();
  return *m_pictures;
}

QPixmap OrvUPnPFile::getPixmapSmall() {
  // With nothing to show, returns a null pixmap without allocating a block.
  if (!m_pictures && m_thumbnail.isEmpty()) return QPixmap();
  Pictures& held = pictures();
  if (held.pixmap.isNull()) {
    // Raw bytes win over the image. If BMP decoding fails, the pixmap stays null and the next call
    // tries again.
    if (!m_thumbnail.isEmpty())
      held.pixmap.loadFromData(m_thumbnail, "BMP");
    else if (!held.thumbnailImage.isNull())
      held.pixmap = QPixmap::fromImage(held.thumbnailImage);
  }
  return held.pixmap;
}

void OrvUPnPFile::setThumbnail(QPixmap pixmap) { pictures().pixmap = pixmap; }

void OrvUPnPFile::setThumbnail(const QImage& image) {
  Pictures& held = pictures();
  held.thumbnailImage = image;
  // Clearing the pixmap makes the next getPixmapSmall rebuild it, from this image only when no raw
  // bytes are held.
  held.pixmap = QPixmap();
}

QStringList OrvUPnPFile::getPhotoFileTagList() { return QStringList(); }

void OrvUPnPFile::saveMemory() {
  if (m_pictures) m_pictures->pixmap = QPixmap();
}

// Depth is rounded up to whole bytes per pixel, for example 160 × 120 at depth 32 gives 76800
// bytes, and depth 1 counts as 1 byte.
qint64 OrvUPnPFile::pictureBytes() const {
  qint64 bytes = m_thumbnail.size();
  if (m_pictures) {
    const QPixmap& pixmap = m_pictures->pixmap;
    bytes += m_pictures->thumbnailImage.sizeInBytes();
    bytes += qint64(pixmap.width()) * pixmap.height() * ((pixmap.depth() + 7) / 8);
  }
  return bytes;
}

void OrvUPnPFile::dropPictures() {
  m_thumbnail.clear();
  m_pictures.reset();
}

// Returns 1 when the url or the id matches, and 0 for null.
int OrvUPnPFile::IsSameFile(OrvUPnPFile* other) {
  if (!other) return 0;
  return other->m_fileInfo.url == m_fileInfo.url || other->m_fileInfo.id == m_fileInfo.id;
}
