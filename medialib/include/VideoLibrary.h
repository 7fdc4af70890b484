// Process-wide loading of the video information library (Mostrel.dll in the
// running program's folder) and the URL test of video paths: three of
// Tolvane's exported functions.
#pragma once

#include <windows.h>

#include <QString>

// Takes one reference on the video information library, loading and
// initialising it when the count was 0 (a failed load is retried by the next
// call that finds the count at 0). The count goes up also when loading
// failed. Thread-safe: a first load and a last release never overlap.
void VideoLibInit();
// Gives one reference back; the release that brings the count to exactly 0
// uninitialises and frees the library.
void VideoLibUninit();
// 1 when path contains "http://" (case-sensitive), else 0; path is unchanged.
int vCheckAndAdjustURLFile(QString& path);
