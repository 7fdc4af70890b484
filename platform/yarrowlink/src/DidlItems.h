// Parsing of DIDL-Lite answers into plain browse entries.
#pragma once

#include <vector>

#include "YarrowlinkFake.h"

// Appends the containers and items of didl to entries; false when the text
// is not DIDL-Lite.
bool parseDidl(const char* didl, std::vector<YrlFakeEntry>* entries);
