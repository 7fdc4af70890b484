// Parsing of DIDL-Lite answers into plain browse entries.
#pragma once

#include <vector>

#include "YarrowlinkFake.h"

// Appends the containers and items of didl to entries; false when the text
// is not DIDL-Lite. A malformed object is left out alone; an unreadable
// date counts as none. *objects (when given) becomes the number of objects
// the text holds, those left out included: the place of the next page.
bool parseDidl(const char* didl, std::vector<YrlFakeEntry>* entries, unsigned* objects = nullptr);
