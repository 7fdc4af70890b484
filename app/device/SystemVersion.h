// Windows version tests, asked once and cached for the process.
#pragma once

// Major version above 5.
bool IsVistaOrLater();
// Major version above 5 and minor version above 0 (6.0 and 10.0 give false).
bool IsWindows7OrLater();
// Forgets the cached version (tests).
void ResetSystemVersionCache();
