// Small stateless helpers shared by the camera program and the media
// library: known folders, per-application data folders, file names, free
// space, mask regions and program start. Callable from any thread.
#pragma once

#include <windows.h>

#include <QString>

QString GetMyPicturesPath();
QString GetMyMusicPath();
QString GetMyVideosPath();
QString GetLocalAppDataPath();

// Local application data + "Nimbrel/<name>", created on demand; no trailing
// separator. The path is returned even when it could not be created.
QString GetOrvCameraDataPath();
QString GetOrvPhotoDataPath();
QString GetOrvVideoDataPath();

DWORD QueryCurrentThreadId();

// Extension of the last path component with its dot (".gz" for
// "b.tar.gz"), case kept; empty when that component has no dot.
QString GetFileExtension(const QString& path);

// Bytes available to the user on the volume of path; 0 for a null or empty
// path or when the volume cannot be asked.
quint64 GetDiskFreeBytes(const WCHAR* path);

// Region of the non-zero pixels of an 8-bit packed DIB held in dib; null
// for anything else or an all-zero mask. The caller owns the region.
HRGN CreateRegionFromMask(HGLOBAL dib);

// Writes the folder of fullPath, ending with a separator, into folder
// (MAX_PATH units).
void GetPathFolder(const WCHAR* fullPath, WCHAR* folder);

// Starts exePath with arguments in its own folder; returns the process id,
// 0 when it could not be started.
DWORD LaunchProcess(const WCHAR* exePath, const WCHAR* arguments, bool waitForIdle);
