// The list of every person of PeopleInfo.
#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>

#include "OrvPeople.h"

// The lock guards the vector and serialises loadPeopleInfoFromDB, addPeople
// and deletePeople; it is taken before any person's lock, never after.
class OrvPeoples : public QObject {
  Q_OBJECT

 public:
  explicit OrvPeoples(QObject* parent = nullptr);
  ~OrvPeoples() override;

  void loadPeopleInfoFromDB();
  int peoplesCount();
  // Owned by the list.
  OrvPeople* getPeople(int n);
  // Adds the person (row and list entry) unless the name is stored already.
  void addPeople(PEOPLE_INFO* info);
  // Removes the rows of that name; the list stays until the next load.
  void deletePeople(QString name);

 private:
  void clearPeoples();
  OrvPeople* makePerson(PEOPLE_INFO& info);

  QVector<OrvPeople*> m_persons;  // guarded by m_lock
  QMutex m_lock;
};
