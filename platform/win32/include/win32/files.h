// Files, folders, volumes and known folders.
#pragma once

#include "win32/types.h"

#include <QString>

#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_SYSTEM 0x4u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_APPDATA 0x001a
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0u

// Known folders on the XDG layout: Pictures, Videos, Music from the user's
// folder settings; local application data = $XDG_DATA_HOME (default
// ~/.local/share). Created when CSIDL_FLAG_CREATE is given. The buffer holds
// MAX_PATH units and is left empty on failure.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

BOOL PathFileExistsW(LPCWSTR path);
// Reduces the path to the root of its volume: the mount point holding it.
BOOL PathStripToRootW(LPWSTR path);
// "Hidden" is kept in an extended attribute (or a side table where the file
// system has none); the other flags come from the file's mode.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL DeleteFileW(LPCWSTR path);
// Bytes available to the user, total bytes and free bytes (statvfs).
BOOL GetDiskFreeSpaceExW(LPCWSTR path, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree);
// Only the file-system name is filled: "FAT32", "FAT", "exFAT" for FAT
// volumes, "NTFS" for every other (ext4, xfs, btrfs, ...), so limits meant
// for FAT volumes apply to FAT volumes only.
BOOL GetVolumeInformationW(LPCWSTR rootPath, LPWSTR volumeName, DWORD volumeNameSize,
                           LPDWORD serialNumber, LPDWORD maxComponentLength,
                           LPDWORD fileSystemFlags, LPWSTR fileSystemName,
                           DWORD fileSystemNameSize);

namespace win32 {

// Same as SHGetFolderPathW, as a QString (empty on failure).
QString knownFolderPath(int csidl, bool create);
// Windows separators become '/'.
QString toNativePath(const QString& path);
// The private per-user temporary folder (mode 0700), created on demand.
QString privateTempFolder();

}  // namespace win32
