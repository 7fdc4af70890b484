// Row of the PeopleGroupPeopleList table: one person in one group.
#pragma once

#include <QString>

class DBPeopleGroupPeopleList {
 public:
  int id = 0;
  QString peopleGroupGUID;
  QString peopleGUID;
};
