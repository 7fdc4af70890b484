/*
 * A listed video item holding one VideoInfo row. Only the small size has a picture, decoded from
 * the thumbnail bytes stored in the row, and the other sizes always give a null pixmap.
 */
#include "OrvVideoFile.h"

#include "core/ModelThumbnails.h"

OrvVideoFile::OrvVideoFile() = default;

OrvVideoFile::~OrvVideoFile() = default;

void OrvVideoFile::setDBImageInfo(DBVideoInfo& info) { m_dbVideoInfo = info; }

QPixmap OrvVideoFile::getPixmapSmall() {
  return modelthumbs::videoRowThumbnail(m_dbVideoInfo.thumbnail);
}

QPixmap OrvVideoFile::getPixmapMini() { return QPixmap(); }

QPixmap OrvVideoFile::getPixmapMedium() { return QPixmap(); }

QPixmap OrvVideoFile::getPixmapLarge() { return QPixmap(); }
