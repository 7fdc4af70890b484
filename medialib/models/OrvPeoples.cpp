/*
 * Keeps the list of all persons read from the PeopleInfo table; each is an owned OrvPeople with
 * its faces loaded by name. A load clears and rebuilds the list under m_lock. An add writes to the
 * table and appends a person only for a new name. A delete writes only to the table. Pointers from
 * getPeople stay valid until the next load or destruction.
 */
#include "OrvPeoples.h"

#include <QMutexLocker>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

namespace {

using Columns = schema::PeopleInfo;

PeopleInfoDB* peopleTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getPeopleInfoDB() : nullptr;
}

}  // namespace

OrvPeoples::OrvPeoples(QObject* parent) : QObject(parent) {}

OrvPeoples::~OrvPeoples() { clearPeoples(); }

void OrvPeoples::clearPeoples() {
  qDeleteAll(m_persons);
  m_persons.clear();
}

// Faces are looked up by info.name, so a person with no face rows is still made, with an empty
// list.
OrvPeople* OrvPeoples::makePerson(PEOPLE_INFO& info) {
  auto* person = new (std::nothrow) OrvPeople(nullptr);
  if (!person) return nullptr;
  person->SetBasicPeopleInfo(info);
  person->loadPeopleFaceByPeopleName(info.name);
  return person;
}

void OrvPeoples::loadPeopleInfoFromDB() {
  QMutexLocker locker(&m_lock);
  // The list is cleared before the table check, so without a service it ends empty.
  clearPeoples();
  PeopleInfoDB* table = peopleTable();
  if (!table) return;
  for (const modelsql::Row& row :
       modelsql::rows(table, modelsql::forTable(table, schema::selectRows<Columns>()))) {
    PEOPLE_INFO info;
    info.id = row.value(Columns::id).toInt();
    info.name = row.value(Columns::name).toString();
    info.email = row.value(Columns::email).toString();
    info.description = row.value(Columns::description).toString();
    info.peopleGUID = row.value(Columns::peopleGUID).toString();
    OrvPeople* person = makePerson(info);
    // An allocation failure ends the load and keeps the persons made so far.
    if (!person) break;
    m_persons.append(person);
  }
}

int OrvPeoples::peoplesCount() {
  QMutexLocker locker(&m_lock);
  return m_persons.size();
}

OrvPeople* OrvPeoples::getPeople(int n) {
  QMutexLocker locker(&m_lock);
  return n >= 0 && n < m_persons.size() ? m_persons.at(n) : nullptr;
}

void OrvPeoples::addPeople(PEOPLE_INFO* info) {
  QMutexLocker locker(&m_lock);
  PeopleInfoDB* table = peopleTable();
  if (!table || !info) return;
  // A row with the same name means the person already exists: the table row is updated and the
  // in-memory list is left as it is.
  for (const modelsql::Row& row :
       modelsql::rows(table, modelsql::forTable(table, schema::selectRows<Columns>("where name=?")),
                      {info->name})) {
    if (row.value(Columns::name).toString() == info->name) {
      table->updateRecord(info);
      return;
    }
  }
  table->insertRecord(info);
  // Only a new name adds a person to the list. If makePerson fails, the inserted row stays in the
  // table anyway.
  if (OrvPeople* person = makePerson(*info)) m_persons.append(person);
}

void OrvPeoples::deletePeople(QString name) {
  QMutexLocker locker(&m_lock);
  PeopleInfoDB* table = peopleTable();
  if (!table) return;
  const int rows =
      modelsql::rows(table, modelsql::forTable(table, schema::selectRows<Columns>("where name=?")),
                     {name})
          .size();
  // deleteRecord runs once per row found with that name; when no row has it, nothing is deleted.
  for (int i = 0; i < rows; ++i) table->deleteRecord(name);
}
