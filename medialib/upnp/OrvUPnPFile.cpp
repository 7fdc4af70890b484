#include "OrvUPnPFile.h"

OrvUPnPFile::OrvUPnPFile() = default;

OrvUPnPFile::OrvUPnPFile(const OrvUPnPFile& other) = default;

OrvUPnPFile& OrvUPnPFile::operator=(const OrvUPnPFile& other) = default;

OrvUPnPFile::~OrvUPnPFile() = default;

QString OrvUPnPFile::getFullPath() { return m_fileInfo.localPath; }

QString OrvUPnPFile::getName() { return m_fileInfo.title; }

QPixmap OrvUPnPFile::getPixmapSmall() {
  if (m_pixmap.isNull()) {
    if (!m_thumbnail.isEmpty())
      m_pixmap.loadFromData(m_thumbnail, "BMP");
    else if (!m_thumbnailImage.isNull())
      m_pixmap = QPixmap::fromImage(m_thumbnailImage);
  }
  return m_pixmap;
}

void OrvUPnPFile::setThumbnail(QPixmap pixmap) { m_pixmap = pixmap; }

void OrvUPnPFile::setThumbnail(const QImage& image) {
  m_thumbnailImage = image;
  m_pixmap = QPixmap();
}

QStringList OrvUPnPFile::getPhotoFileTagList() { return QStringList(); }

void OrvUPnPFile::saveMemory() { m_pixmap = QPixmap(); }

int OrvUPnPFile::IsSameFile(OrvUPnPFile* other) {
  if (!other) return 0;
  return other->m_fileInfo.url == m_fileInfo.url || other->m_fileInfo.id == m_fileInfo.id;
}
