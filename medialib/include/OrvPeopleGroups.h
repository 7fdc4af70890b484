// Holders for groups of persons; nothing fills them yet.
#pragma once

#include <QObject>
#include <QVector>

class OrvPeopleGroup : public QObject {
  Q_OBJECT

 private:
  OrvPeopleGroup() = delete;
};

class OrvPeopleGroups : public QObject {
  Q_OBJECT

 public:
  explicit OrvPeopleGroups(QObject* parent = nullptr);
  ~OrvPeopleGroups() override;

 private:
  QVector<OrvPeopleGroup*> m_groups;
};
