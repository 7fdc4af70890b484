#include "COrvImageFaceInfo.h"

#include <QMutexLocker>

#include "DatabaseService.h"
#include "core/ModelSql.h"

namespace {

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

void COrvImageFaceInfo::load(const char* sql, const QString& key, const QString* fullPath) {
  QMutexLocker locker(&m_lock);
  if (key.isEmpty()) return;
  clearImageFaceInfo();
  ImageFaceInfoDB* table = faceTable();
  if (!table) return;
  for (const modelsql::Row& row : modelsql::rows(table, modelsql::forTable(table, sql), {key})) {
    auto* face = new (std::nothrow) DBImageFaceInfo;
    if (!face) break;
    face->id = row.value(0).toInt();
    face->fullPath = fullPath ? *fullPath : row.value(1).toString();
    face->left = row.value(4).toInt();
    face->top = row.value(5).toInt();
    face->right = row.value(6).toInt();
    face->bottom = row.value(7).toInt();
    face->nameType = row.value(8).toInt();
    face->name = row.value(9).toString();
    face->excludingName = row.value(10).toString();
    face->PlomaFaceFeature = row.value(11).toByteArray();
    face->FaceThumbnail = row.value(12).toByteArray();
    m_faces.append(face);
  }
}

void COrvImageFaceInfo::loadImageFaceInfo(QString fullPath) {
  load("select * from %1 where fullPath=?", fullPath, &fullPath);
}

void COrvImageFaceInfo::loadImageFaceInfoByName(QString name) {
  load("select * from %1 where name=?", name, nullptr);
}

void COrvImageFaceInfo::AddImageFaceInfo(QString, DBImageFaceInfo* face) {
  QMutexLocker locker(&m_lock);
  ImageFaceInfoDB* table = faceTable();
  if (table && face) table->insertRecord(face);
}

int COrvImageFaceInfo::storedFaceId(const QString& fullPath, const DBImageFaceInfo& face) {
  ImageFaceInfoDB* table = faceTable();
  const QVector<modelsql::Row> rows = modelsql::rows(
      table, modelsql::forTable(table, "select * from %1 where fullPath=?"), {fullPath});
  for (const modelsql::Row& row : rows) {
    if (row.value(4).toInt() == face.left && row.value(5).toInt() == face.top &&
        row.value(6).toInt() == face.right && row.value(7).toInt() == face.bottom)
      return row.value(0).toInt();
  }
  return 0;
}

void COrvImageFaceInfo::UpdateImageFaceInfo(QString fullPath, DBImageFaceInfo* face, int flags) {
  QMutexLocker locker(&m_lock);
  ImageFaceInfoDB* table = faceTable();
  if (!table || !face) return;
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
  return n >= 0 && n < m_faces.size() ? m_faces.at(n) : nullptr;
}
