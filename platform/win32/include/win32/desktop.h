// The desktop's own events, delivered to the top-level windows as the
// Windows messages the programs handle:
// - a screen added or removed, or one whose geometry changes, as
//   WM_DISPLAYCHANGE; a rotation of the primary screen also sets the
//   display orientation (see monitor.h);
// - logind's PrepareForSleep on the system bus (where there is one) as
//   WM_POWERBROADCAST: going to sleep as PBT_APMQUERYSUSPEND, then
//   PBT_APMSUSPEND; waking up as PBT_APMRESUMEAUTOMATIC.
#pragma once

namespace win32 {

// GUI thread, once the application object exists; again does nothing.
// Stops with the application object.
void startDesktopEvents();

}  // namespace win32
