/*
 * Holds the face rectangles of one image, or of one name, in memory after reading them from the
 * ImageFaceInfo table, and writes single face records back to that table. load fills m_faces with
 * heap copies of the matching rows. getFaceCount and getFaceInfo read that list, which the object
 * owns and frees on the next load and in its destructor. Update and delete find the stored row by
 * image path and exact rectangle, because the caller's record need not carry the row id. Each
 * public method takes m_lock, so a load and a read from another thread do not interleave.
 */
#include "COrvImageFaceInfo.h"

#include <QMutexLocker>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

namespace {

using Columns = schema::ImageFaceInfo;

// Null when the database service is not up; every caller checks for null before using the table.
ImageFaceInfoDB* faceTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getImageFaceInfoDB() : nullptr;
}

}  // namespace

COrvImageFaceInfo::COrvImageFaceInfo(QObject* parent) : QObject(parent) {}

COrvImageFaceInfo::~COrvImageFaceInfo() { clearImageFaceInfo(); }

void COrvImageFaceInfo::clearImageFaceInfo() {
  qDeleteAll(m_faces);
  m_faces.clear();
}

// where holds one placeholder, which is bound to key. When fullPath is given, it is stored in each
// face in place of the row's column, since the query already filtered on that path.
void COrvImageFaceInfo::load(const char* where, const QString& key, const QString* fullPath) {
  QMutexLocker locker(&m_lock);
  // An empty key returns before the clear, so the faces loaded earlier stay.
  if (key.isEmpty()) return;
  clearImageFaceInfo();
  ImageFaceInfoDB* table = faceTable();
  if (!table) return;
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, schema::selectRows<Columns>(where)), {key})) {
    // A failed allocation stops the read and keeps the faces made so far.
    auto* face = new (std::nothrow) DBImageFaceInfo;
    if (!face) break;
    face->id = row.value(Columns::id).toInt();
    face->fullPath = fullPath ? *fullPath : row.value(Columns::fullPath).toString();
    face->left = row.value(Columns::left).toInt();
    face->top = row.value(Columns::top).toInt();
    face->right = row.value(Columns::right).toInt();
    face->bottom = row.value(Columns::bottom).toInt();
    face->nameType = row.value(Columns::nameType).toInt();
    face->name = row.value(Columns::name).toString();
    face->excludingName = row.value(Columns::excludingName).toString();
    face->PlomaFaceFeature = row.value(Columns::PlomaFaceFeature).toByteArray();
    face->FaceThumbnail = row.value(Columns::FaceThumbnail).toByteArray();
    m_faces.append(face);
  }
}

void COrvImageFaceInfo::loadImageFaceInfo(QString fullPath) {
  load("where fullPath=?", fullPath, &fullPath);
}

void COrvImageFaceInfo::loadImageFaceInfoByName(QString name) {
  load("where name=?", name, nullptr);
}

void COrvImageFaceInfo::AddImageFaceInfo(QString, DBImageFaceInfo* face) {
  QMutexLocker locker(&m_lock);
  ImageFaceInfoDB* table = faceTable();
  if (table && face) table->insertRecord(face);
}

// Returns the id of the first row of fullPath whose left, top, right and bottom all equal face's,
// or 0 when no row matches. table must be non-null because forTable dereferences it; both callers
// check this. Example: with faces (10,10,50,50) and (60,10,90,40) stored on one path, a face given
// as (60,10,90,40) yields the second row's id.
int COrvImageFaceInfo::storedFaceId(const QString& fullPath, const DBImageFaceInfo& face) {
  ImageFaceInfoDB* table = faceTable();
  const QVector<modelsql::Row> rows = modelsql::rows(
      table, modelsql::forTable(table, schema::selectRows<Columns>("where fullPath=?")),
      {fullPath});
  for (const modelsql::Row& row : rows) {
    if (row.value(Columns::left).toInt() == face.left &&
        row.value(Columns::top).toInt() == face.top &&
        row.value(Columns::right).toInt() == face.right &&
        row.value(Columns::bottom).toInt() == face.bottom)
      return row.value(Columns::id).toInt();
  }
  return 0;
}

void COrvImageFaceInfo::UpdateImageFaceInfo(QString fullPath, DBImageFaceInfo* face, int flags) {
  QMutexLocker locker(&m_lock);
  ImageFaceInfoDB* table = faceTable();
  if (!table || !face) return;
  // The stored id replaces the caller's id before updateRecord, so the write goes to the row with
  // that rectangle; when no row matches, nothing is written.
  const int id = storedFaceId(fullPath, *face);
  if (id == 0) return;
  face->id = id;
  table->updateRecord(face, flags);
}

void COrvImageFaceInfo::deleteImageFaceInfo(QString fullPath, DBImageFaceInfo* face) {
  QMutexLocker locker(&m_lock);
  ImageFaceInfoDB* table = faceTable();
  if (!table || !face) return;
  const int id = storedFaceId(fullPath, *face);
  if (id != 0)
    table->deleteRecord(id);
  else
    table->insertRecord(face);
}

int COrvImageFaceInfo::getFaceCount() {
  QMutexLocker locker(&m_lock);
  return m_faces.size();
}

DBImageFaceInfo* COrvImageFaceInfo::getFaceInfo(int n) {
  QMutexLocker locker(&m_lock);
  // An n out of range gives null. The pointer stays owned by this object and is freed by the next
  // load.
  return n >= 0 && n < m_faces.size() ? m_faces.at(n) : nullptr;
}
