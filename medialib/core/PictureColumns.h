// The columns that the ImageInfo and OnlineImageInfo tables share, read and
// rewritten the same way by the local and the online photo collections.
#pragma once

#include <QSqlQuery>
#include <QVariant>

#include "core/ModelSql.h"
#include "core/PictureMask.h"

namespace picturecolumns {

inline QString flagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// The columns that both tables have, id to address, from a whole row of
// Columns (schema::ImageInfo or schema::OnlineImageInfo).
template <class Columns, class Row>
void readSharedColumns(const QSqlQuery& query, Row& row) {
  row.id = query.value(Columns::id).toInt();
  row.name = query.value(Columns::name).toString();
  row.fullPath = query.value(Columns::fullPath).toString();
  row.fileSize = qint64(query.value(Columns::fileSize).toULongLong());
  row.mediaModifyDate = query.value(Columns::mediaModifyDate).toDateTime();
  row.mediaRating = query.value(Columns::mediaRating).toInt();
  row.mediaTag = query.value(Columns::mediaTag).toString();
  row.mediaComment = query.value(Columns::mediaComment).toString();
  row.exifDate = query.value(Columns::exifDate).toString();
  row.orientation = query.value(Columns::orientation).toInt();
  row.latitude = query.value(Columns::latitude).toDouble();
  row.longitude = query.value(Columns::longitude).toDouble();
  row.altitude = query.value(Columns::altitude).toDouble();
  row.address = query.value(Columns::address).toString();
}

// How latitude, longitude and altitude go into the statement: as text at
// full precision (six significant digits would lose tens of metres), or
// bound as doubles.
enum class Positions { Text, Bound };

// The pieces of mask in bit order. Bound values follow the same order as
// their placeholders.
template <class Row>
void addColumns(modelsql::UpdateStatement& update, const Row& row, quint32 mask,
                Positions positions) {
  const auto position = [&update, positions](const char* column, double value) {
    if (positions == Positions::Bound)
      update.bound(column, value);
    else
      update.literal(column, QString::number(value, 'g', 17));
  };
  if (mask & Name) update.bound("name", row.name);
  if (mask & FileSize) update.literal("fileSize", QString::number(row.fileSize));
  if (mask & MediaModifyDate)
    update.bound("mediaModifyDate", row.mediaModifyDate.toString(Qt::ISODateWithMs));
  if (mask & MediaRating) update.literal("mediaRating", QString::number(row.mediaRating));
  if (mask & MediaTag) update.bound("mediaTag", row.mediaTag);
  if (mask & MediaComment) update.bound("mediaComment", row.mediaComment);
  if (mask & ExifDate) update.bound("exifDate", row.exifDate);
  if (mask & Orientation) update.literal("orientation", QString::number(row.orientation));
  if (mask & Latitude) position("latitude", row.latitude);
  if (mask & Longitude) position("longitude", row.longitude);
  if (mask & Altitude) position("altitude", row.altitude);
  if (mask & Address) update.bound("address", row.address);
  if (mask & FaceDetected) update.literal("faceDetected", flagText(row.faceDetected));
  if (mask & IsDeleted) update.literal("fIsDeleted", flagText(row.fIsDeleted));
  if (mask & IsEdited) update.literal("fIsEdited", flagText(row.fIsEdited));
  if (mask & OriginalPath) update.bound("originalPath", row.originalPath);
  if (mask & IsLocalLost) update.literal("fIsLocalLost", flagText(row.fIsLocalLost));
}

}  // namespace picturecolumns
