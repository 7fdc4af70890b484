/*
 * Stores detected faces of images as rows of ImageFaceInfo in ImageFaceInfo.db under the app data
 * folder, one statement per call through execBound. The path, GUID, names, feature and thumbnail
 * are always bound as parameters. Each write runs in an immediate transaction of its own unless
 * the thread already has a write run, transaction or batch open on the file; then it joins that
 * one and commits with it.
 */
#include "ImageFaceInfoDB.h"

#include <QStringList>
#include "CommonFunc.h"
#include "db/TableSchemas.h"

ImageFaceInfoDB::ImageFaceInfoDB() = default;

ImageFaceInfoDB::~ImageFaceInfoDB() = default;

bool ImageFaceInfoDB::createTable() {
  // True when the table is there already. False, without creating it, when another connection
  // keeps the file busy for the whole wait.
  return createTableIfMissing(QLatin1String(schema::ImageFaceInfo::kCreate));
}

QString ImageFaceInfoDB::getConnectionName() { return QStringLiteral("ImageFaceInfo"); }

QString ImageFaceInfoDB::getDatabaseName() { return QStringLiteral("ImageFaceInfo.db"); }

QString ImageFaceInfoDB::getTableName() { return QStringLiteral("ImageFaceInfo"); }

QString ImageFaceInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool ImageFaceInfoDB::insertRecord(DBImageFaceInfo* face) {
  return execBound(QStringLiteral("INSERT INTO ImageFaceInfo(fullPath, fileID, peopleGUID, left, "
                                  "top, right, bottom, nameType, name, excludingName, "
                                  "PlomaFaceFeature, FaceThumbnail) VALUES(?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?)"),
                   {face->fullPath, face->fileID, face->peopleGUID, face->left, face->top,
                    face->right, face->bottom, face->nameType, face->name, face->excludingName,
                    face->PlomaFaceFeature, face->FaceThumbnail});
}

// Writes only the columns whose flag is set, on the row with the face's id; at least one flag must
// be set for the set clause to have an entry. Example: flags UpdateFileID|UpdateName, fileID 7 and
// id 3 give "update ImageFaceInfo set fileID=7,name=? where id=3", with the name as the one bound
// value.
bool ImageFaceInfoDB::updateRecord(DBImageFaceInfo* face, int flags) {
  // Numbers go into the text; the names are bound, so any character in
  // them (quotes included) is stored as it is.
  QStringList assignments;
  QVariantList values;
  if (flags & UpdateFileID) assignments << QStringLiteral("fileID=%1").arg(face->fileID);
  if (flags & UpdateNameType) assignments << QStringLiteral("nameType=%1").arg(face->nameType);
  if (flags & UpdateName) {
    assignments << QStringLiteral("name=?");
    values << face->name;
  }
  if (flags & UpdateExcludingName) {
    assignments << QStringLiteral("excludingName=?");
    values << face->excludingName;
  }
  const QString sql = QStringLiteral("update ImageFaceInfo set %1 where id=%2")
                          .arg(assignments.join(QLatin1Char(',')))
                          .arg(face->id);
  return execBound(sql, values);
}

bool ImageFaceInfoDB::deleteRecord(int id) {
  return execBound(QStringLiteral("DELETE FROM ImageFaceInfo where id=?"), {id});
}

// Makes no index and reports success.
bool ImageFaceInfoDB::createIndex() { return true; }
