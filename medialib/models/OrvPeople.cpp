/*
 * Models one person: basic info set by the caller, plus the faces tagged with that person's name,
 * loaded from the PeopleFace table into an owned list. The face edit methods find a stored face by
 * image path and exact rectangle, then update, insert or delete it in the table. They leave the
 * loaded list unchanged. m_lock guards both the info and the list.
 */
#include "OrvPeople.h"

#include <QMutexLocker>

#include <optional>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

namespace {

using Columns = schema::PeopleFace;

PeopleFaceDB* faceTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getPeopleFaceDB() : nullptr;
}

// All four edges must match exactly as integers, so a face shifted by one pixel counts as a
// different face.
bool sameRectangle(const modelsql::Row& row, const PEOPLE_FACE& face) {
  return row.value(Columns::left).toInt() == face.left &&
         row.value(Columns::top).toInt() == face.top &&
         row.value(Columns::right).toInt() == face.right &&
         row.value(Columns::bottom).toInt() == face.bottom;
}

PEOPLE_FACE faceFromRow(const modelsql::Row& row) {
  PEOPLE_FACE face;
  face.id = row.value(Columns::id).toInt();
  face.fullPath = row.value(Columns::fullPath).toString();
  face.fileID = row.value(Columns::fileID).toInt();
  face.peopleGUID = row.value(Columns::peopleGUID).toString();
  face.left = row.value(Columns::left).toInt();
  face.top = row.value(Columns::top).toInt();
  face.right = row.value(Columns::right).toInt();
  face.bottom = row.value(Columns::bottom).toInt();
  face.name = row.value(Columns::name).toString();
  face.FaceThumbnail = row.value(Columns::FaceThumbnail).toByteArray();
  return face;
}

// The first stored face of fullPath with face's rectangle.
std::optional<PEOPLE_FACE> storedFace(PeopleFaceDB* table, const QString& fullPath,
                                      const PEOPLE_FACE& face) {
  // Rows are scanned in query order and the first match wins, so later rows with the same
  // rectangle are never reached.
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, schema::selectRows<Columns>("where fullPath=?")),
           {fullPath})) {
    if (sameRectangle(row, face)) return faceFromRow(row);
  }
  return std::nullopt;
}

}  // namespace

OrvPeople::OrvPeople(QObject*) : QObject(nullptr) {}

OrvPeople::~OrvPeople() { clearPeopleFace(); }

void OrvPeople::clearPeopleFace() {
  qDeleteAll(m_faces);
  m_faces.clear();
}

void OrvPeople::SetBasicPeopleInfo(PEOPLE_INFO& info) {
  QMutexLocker locker(&m_lock);
  m_info = info;
}

void OrvPeople::GetBasicPeopleInfo(PEOPLE_INFO& info) {
  QMutexLocker locker(&m_lock);
  info = m_info;
}

void OrvPeople::loadPeopleFaceByPeopleName(QString name) {
  QMutexLocker locker(&m_lock);
  // The old faces are freed before the table check, so a missing service leaves the list empty
  // instead of stale.
  clearPeopleFace();
  PeopleFaceDB* table = faceTable();
  if (!table) return;
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, schema::selectRows<Columns>("where name=?")), {name})) {
    auto* face = new (std::nothrow) PEOPLE_FACE(faceFromRow(row));
    if (!face) break;
    m_faces.append(face);
  }
}

void OrvPeople::AddPeopleFace(QString fullPath, PEOPLE_FACE* face) {
  QMutexLocker locker(&m_lock);
  PeopleFaceDB* table = faceTable();
  if (!table || !face) return;
  // If the path already has a face with this rectangle, that face is updated from face; otherwise
  // a new row is inserted.
  if (storedFace(table, fullPath, *face))
    table->updateRecord(face);
  else
    table->insertRecord(face);
}

void OrvPeople::deletePeopleFace(QString fullPath, PEOPLE_FACE* face) {
  QMutexLocker locker(&m_lock);
  PeopleFaceDB* table = faceTable();
  if (!table || !face) return;
  // The stored copy, which carries the table's id, is what gets deleted, not the caller's record.
  if (const std::optional<PEOPLE_FACE> stored = storedFace(table, fullPath, *face))
    table->deleteRecord(*stored);
}

int OrvPeople::GetPeopleFaceCount() {
  QMutexLocker locker(&m_lock);
  return m_faces.size();
}

PEOPLE_FACE* OrvPeople::getPeopleFace(int n) {
  QMutexLocker locker(&m_lock);
  // An n out of range gives null; the face stays owned by this person until the next load.
  return n >= 0 && n < m_faces.size() ? m_faces.at(n) : nullptr;
}
