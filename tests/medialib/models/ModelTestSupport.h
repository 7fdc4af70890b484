// Helpers for the model tests: rows, thumbnails and a look at database files
// from outside the table classes.
#pragma once

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define MODELTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODELTEST_ASAN 1
#endif
#endif
#ifdef MODELTEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "CatalogueFiles.h"
#include "DBImageInfo.h"
#include "DBImageThumbnail.h"
#include "SqlRows.h"
#include "TimeZoneScope.h"

namespace modeltest {

using testsupport::photoDb;
using testsupport::Row;
using testsupport::rows;
using testsupport::scalar;
using testsupport::videoDb;

// BMP file bytes of a plain picture of the given size and colour.
inline QByteArray bmpBytes(int width, int height, Qt::GlobalColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

inline DBImageInfo photoRow(const QString& path, const QDateTime& date = QDateTime(),
                            qint64 size = 1000) {
  DBImageInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  info.fileSize = size;
  info.mediaModifyDate = date.isValid() ? date : QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  return info;
}

inline DBImageThumbnail thumbnailRow(const QString& path, int box) {
  DBImageThumbnail thumbnail;
  thumbnail.fullPath = path;
  thumbnail.mediaModifyDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  thumbnail.thumbnail = bmpBytes(box, box / 2);
  thumbnail.recordTimestamp = thumbnail.mediaModifyDate;
  return thumbnail;
}

// The bytes the process's allocations hold now (freed memory that the
// allocator keeps for reuse, or AddressSanitizer keeps in quarantine, is
// not counted).
inline qint64 heldBytes() {
#ifdef MODELTEST_ASAN
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

// Empties every table of a database file.
inline void clearTables(const QString& path, const QStringList& tables) {
  for (const QString& table : tables) rows(path, QStringLiteral("delete from %1").arg(table));
}

inline void clearPhotoTables() {
  clearTables(photoDb("ImageInfo.db"), {"ImageInfo", "TagList", "AddrList"});
  clearTables(photoDb("ImageThumbnail_Mini.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Small.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Medium.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Large.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageFaceInfo.db"), {"ImageFaceInfo"});
  clearTables(photoDb("MediaInfo.db"), {"PeopleInfo", "PeopleFace"});
}

}  // namespace modeltest
