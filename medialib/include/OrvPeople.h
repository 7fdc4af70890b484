// One person: a PeopleInfo row with the PeopleFace rows carrying the name.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include "PEOPLE_FACE.h"
#include "PEOPLE_INFO.h"

// Has no QObject parent. Its lock guards the info and the face list and
// serialises its database work (on the calling thread's connection).
class OrvPeople : public QObject {
  Q_OBJECT

 public:
  // parent is not used.
  explicit OrvPeople(QObject* parent = nullptr);
  ~OrvPeople() override;

  void SetBasicPeopleInfo(PEOPLE_INFO& info);
  void GetBasicPeopleInfo(PEOPLE_INFO& info);
  // Replaces the face list with the PeopleFace rows named name.
  void loadPeopleFaceByPeopleName(QString name);
  // Renames the stored face of the photo with face's rectangle, or inserts face.
  void AddPeopleFace(QString fullPath, PEOPLE_FACE* face);
  void deletePeopleFace(QString fullPath, PEOPLE_FACE* face);
  int GetPeopleFaceCount();
  // Owned by the person; valid until the next load or destruction.
  PEOPLE_FACE* getPeopleFace(int n);

 private:
  void clearPeopleFace();

  QMutex m_lock;
  PEOPLE_INFO m_info;             // guarded by m_lock
  QVector<PEOPLE_FACE*> m_faces;  // guarded by m_lock
};
