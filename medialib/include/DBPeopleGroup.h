// Row of the PeopleGroup table: one group of people.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class DBPeopleGroup {
 public:
  int id = 0;
  QString name;
  QString description;
  QDateTime createTime;
  QByteArray thumbnail;
  QString peopleGroupGUID;
};
