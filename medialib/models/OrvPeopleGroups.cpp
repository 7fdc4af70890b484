/*
 * Holds only a constructor that passes the parent to QObject and a defaulted destructor.
 */
#include "OrvPeopleGroups.h"

OrvPeopleGroups::OrvPeopleGroups(QObject* parent) : QObject(parent) {}

OrvPeopleGroups::~OrvPeopleGroups() = default;
