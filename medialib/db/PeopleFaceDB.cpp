/*
 * Stores named face rectangles of images in PeopleFace of MediaInfo.db. PeopleInfo uses the same
 * file, so an open Transaction on either table serves both. A face is found either by its row id,
 * or by its image path together with the exact four edges of its rectangle.
 */
#include "PeopleFaceDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

PeopleFaceDB::PeopleFaceDB() = default;

PeopleFaceDB::~PeopleFaceDB() = default;

bool PeopleFaceDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::PeopleFace::kCreate));
}

QString PeopleFaceDB::getConnectionName() { return QStringLiteral("PeopleFace"); }

QString PeopleFaceDB::getDatabaseName() { return QStringLiteral("MediaInfo.db"); }

QString PeopleFaceDB::getTableName() { return QStringLiteral("PeopleFace"); }

QString PeopleFaceDB::getDataFolder() { return GetOrvPhotoDataPath(); }

namespace {

// Fills %1 to %4 with left, top, right and bottom, in that order. For example, edges 10, 20, 110
// and 140 give "left=10 and top=20 and right=110 and bottom=140".
QString withRectangle(const QString& sql, const PEOPLE_FACE& face) {
  return sql.arg(face.left).arg(face.top).arg(face.right).arg(face.bottom);
}

}  // namespace

bool PeopleFaceDB::insertRecord(PEOPLE_FACE* face) {
  return execBound(QStringLiteral("INSERT INTO PeopleFace(fullPath, fileID, peopleGUID, left, top, "
                                  "right, bottom, name, FaceThumbnail) VALUES(?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?)"),
                   {face->fullPath, face->fileID, face->peopleGUID, face->left, face->top,
                    face->right, face->bottom, face->name, face->FaceThumbnail});
}

// Renames every face of the image whose rectangle matches exactly. A rectangle that differs by one
// pixel matches nothing, and the call still reports success.
bool PeopleFaceDB::updateRecord(PEOPLE_FACE* face) {
  return execBound(withRectangle(QStringLiteral("update PeopleFace set name=? where fullPath=? and "
                                                "left=%1 and top=%2 and right=%3 and bottom=%4"),
                                 *face),
                   {face->name, face->fullPath});
}

bool PeopleFaceDB::deleteRecord(int id) {
  // Nothing is bound; the id is written into the statement text.
  return execBound(QStringLiteral("DELETE FROM PeopleFace where id=%1").arg(id));
}

bool PeopleFaceDB::deleteRecord(PEOPLE_FACE face) {
  return execBound(
      withRectangle(QStringLiteral("DELETE FROM PeopleFace where fullPath=? and left=%1 "
                                   "and top=%2 and right=%3 and bottom=%4"),
                    face),
      {face.fullPath});
}

bool PeopleFaceDB::createIndex() { return true; }
