/*
 * Qt event of type kType, posted when issued and answered browse counts match.
 */
#include "BrowseEvent.h"

BrowseEvent::BrowseEvent() : QEvent(kType) {}

BrowseEvent::~BrowseEvent() = default;
