// Row of the PeopleInfo table: one person.
#pragma once

#include <QString>

class PEOPLE_INFO {
 public:
  int id = 0;
  QString name;
  QString email;
  QString description;
  QString peopleGUID;
};
