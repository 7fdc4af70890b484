#ifndef PAVISK_TEST_FORMCONTRACTTABLE_H
#define PAVISK_TEST_FORMCONTRACTTABLE_H

struct MemberRow {
  const char* name;
  const char* className;
  const char* parent;
  const char* place;
};

struct FormRow {
  const char* form;  // form name: host object name and translation context
  int factorySlot;   // slot of its creator in IUIFactory
  const MemberRow* members;
  int memberCount;
};

extern const FormRow kForms[];
extern const int kFormCount;

#endif
