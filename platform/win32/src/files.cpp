/*
 * Maps Win32 file, folder and volume calls onto POSIX and Qt. UTF-16 paths become Qt paths with
 * backslashes turned into slashes. The hidden attribute is kept in an extended attribute, with an
 * in-memory table for file systems that refuse one. Volume types are named from statfs, and the
 * mount table is read for FUSE volumes. The file also builds the ownership-checked private folders
 * that runtimeFolder draws on, and failures set the Win32 last error.
 */
#include "win32/files.h"

#include "win32/errors.h"
#include "win32/wstring.h"
#include "window_p.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kHiddenAttribute[] = "user.zelo.hidden";

// Files whose system refuses extended attributes keep their hidden flag here.
struct HiddenSideTable {
  QMutex lock;
  // Keyed by absolute path. An entry matters only when the file carries no readable one-byte
  // attribute.
  QSet<QString> paths;  // guarded by lock
};

// Never destroyed: exit hooks registered before its first use (a recording
// finished from exit() on a memory card) still mark files after the
// statics built later are gone.
HiddenSideTable& sideTable() {
  static HiddenSideTable* const t = new HiddenSideTable;
  return *t;
}

QString pathOf(LPCWSTR path) { return win32::toNativePath(win32::toQString(path)); }

// A one-byte attribute decides alone ('1' means hidden). Otherwise, because the attribute is
// absent or unsupported, the side table decides.
bool readHidden(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  char value = 0;
  if (getxattr(native.constData(), kHiddenAttribute, &value, 1) == 1) return value == '1';
  QMutexLocker locker(&sideTable().lock);
  return sideTable().paths.contains(QFileInfo(path).absoluteFilePath());
}

// When the attribute call succeeds, the side-table entry is dropped so the attribute alone
// decides. Clearing an attribute that was never set (ENODATA) counts as success. Any other failure
// except a missing file is treated as no attribute support: it is recorded in the side table and
// still returns true.
bool writeHidden(const QString& path, bool hidden) {
  const QByteArray native = QFile::encodeName(path);
  const QString key = QFileInfo(path).absoluteFilePath();
  int rc = hidden ? setxattr(native.constData(), kHiddenAttribute, "1", 1, 0)
                  : removexattr(native.constData(), kHiddenAttribute);
  if (rc != 0 && !hidden && errno == ENODATA) rc = 0;
  QMutexLocker locker(&sideTable().lock);
  if (rc == 0) {
    sideTable().paths.remove(key);
    return true;
  }
  if (errno == ENOENT) return false;
  if (hidden)
    sideTable().paths.insert(key);
  else
    sideTable().paths.remove(key);
  return true;
}

// These are compared with statfs's f_type in volumeTypeName.
const long kMsdosMagic = 0x4d44;  // msdos and vfat
const long kExfatMagic = 0x2011BAB0;
const long kFuseMagic = 0x65735546;

// The type a FUSE volume's mount entry names ("fuse.fusefat",
// "fuseblk.exfat"): statfs only tells that it is FUSE. Found by the
// device number, which every file of the volume shares.
QString fuseDriverOf(const QString& path) {
  struct stat st {};
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (!table.open(QIODevice::ReadOnly)) return QString();
  const QString device = QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
  // /proc files tell no size: read to the end rather than asking atEnd().
  for (const QByteArray& line : table.readAll().split('\n')) {
    // id parent major:minor root mount-point options... - type source ...
    const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '));
    // The lone "-" ends the optional fields, so the type is found relative to it rather than at a
    // fixed index.
    const int separator = fields.indexOf(QStringLiteral("-"));
    if (fields.size() < 3 || fields[2] != device || separator < 0 || separator + 1 >= fields.size())
      continue;
    const QString type = fields[separator + 1];
    // Takes the part after the first dot, so "fuseblk.exfat" gives "exfat" and a plain "fuse"
    // gives an empty driver.
    return type.section(QLatin1Char('.'), 1);
  }
  return QString();
}

// The volume's file system under the names the callers compare with.
QString volumeTypeName(const QString& path, long type) {
  if (type == kExfatMagic) return QStringLiteral("exFAT");
  if (type == kMsdosMagic) return QStringLiteral("FAT32");
  if (type == kFuseMagic) {
    const QString driver = fuseDriverOf(path);
    if (driver == QLatin1String("exfat")) return QStringLiteral("exFAT");
    if (driver == QLatin1String("fusefat") || driver == QLatin1String("vfat") ||
        driver == QLatin1String("msdos"))
      return QStringLiteral("FAT32");
  }
  // Any other type, including unlisted FUSE drivers, is reported as NTFS.
  return QStringLiteral("NTFS");
}

}  // namespace

namespace win32 {

// Only separators change; drive letters and other Windows forms pass through unchanged.
QString toNativePath(const QString& path) {
  QString native = path;
  native.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return native;
}

// Only the low byte selects the folder, so flags such as CSIDL_FLAG_CREATE do not change the
// choice. With create set the folder is made; without it, the folder must already exist as a
// directory.
QString knownFolderPath(int csidl, bool create) {
  QString path;
  switch (csidl & 0xff) {
    case CSIDL_MYPICTURES:
      path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      break;
    case CSIDL_MYVIDEO:
      path = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
      break;
    case CSIDL_MYMUSIC:
      path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
      break;
    case CSIDL_LOCAL_APPDATA:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
      break;
    case CSIDL_APPDATA:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
      break;
    default:
      return QString();
  }
  if (path.isEmpty()) return QString();
  if (create && !QDir().mkpath(path)) return QString();
  if (!create && !QFileInfo(path).isDir()) return QString();
  return path;
}

namespace detail {

// mkdir with mode 0700 leaves an existing entry in place. lstat then requires a real directory (a
// symlink fails) owned by this user with no group or other permission bits; anything else gives an
// empty string.
QString ownPrivateFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat st {};
  // Refuse a folder that another user made or opened up.
  if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    return QString();
  return path;
}

}  // namespace detail

QString privateTempFolder() {
  return detail::ownPrivateFolder(QDir::tempPath() + QStringLiteral("/zelo-") +
                                  QString::number(getuid()));
}

}  // namespace win32

// The output is emptied first, so callers see an empty string on every failure past the null
// check. A path needing more than MAX_PATH units fails.
HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_POINTER;
  path[0] = 0;
  const QString found = win32::knownFolderPath(folder, (folder & CSIDL_FLAG_CREATE) != 0);
  if (found.isEmpty()) return E_FAIL;
  return win32::wcopy(path, MAX_PATH, found) ? S_OK : E_FAIL;
}

BOOL PathFileExistsW(LPCWSTR path) {
  const QString p = pathOf(path);
  return !p.isEmpty() && QFileInfo::exists(p);
}

// The root here is the mount point. Starting from the nearest existing ancestor, the walk climbs
// while the parent is on the same device. For example, /media/card/DCIM/x on a card mounted at
// /media/card gives /media/card. Relative paths are refused, and the result is written within the
// original string's length.
BOOL PathStripToRootW(LPWSTR path) {
  const QString p = pathOf(path);
  if (p.isEmpty() || !p.startsWith(QLatin1Char('/'))) return FALSE;
  // Walk up while the parent lies on the same device.
  QString current = QFileInfo(p).absoluteFilePath();
  while (!QFileInfo::exists(current) && current != QLatin1String("/"))
    current = QFileInfo(current).path();
  struct stat st {};
  if (stat(QFile::encodeName(current).constData(), &st) != 0) return FALSE;
  while (current != QLatin1String("/")) {
    const QString parent = QFileInfo(current).path();
    struct stat pst {};
    if (stat(QFile::encodeName(parent).constData(), &pst) != 0 || pst.st_dev != st.st_dev) break;
    current = parent;
  }
  return win32::wcopy(path, win32::wlen(path) + 1, current) ? TRUE : FALSE;
}

// READONLY reflects whether the calling user may write. Every non-directory gets ARCHIVE.
DWORD GetFileAttributesW(LPCWSTR path) {
  const QString p = pathOf(path);
  struct stat st {};
  if (p.isEmpty() || stat(QFile::encodeName(p).constData(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (access(QFile::encodeName(p).constData(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (readHidden(p)) attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Only the hidden bit of attributes is applied; other bits have no effect.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  const QString p = pathOf(path);
  if (p.isEmpty() || !QFileInfo::exists(p)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!writeHidden(p, (attributes & FILE_ATTRIBUTE_HIDDEN) != 0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  const QString p = pathOf(path);
  if (p.isEmpty() || unlink(QFile::encodeName(p).constData()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Clears the hidden mark so a later file at the same path does not inherit it.
  writeHidden(p, false);
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR path, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
  const QString p = pathOf(path);
  struct statvfs vfs {};
  if (p.isEmpty() || statvfs(QFile::encodeName(p).constData(), &vfs) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // f_frsize is the unit of the block counts, and f_bsize is used when f_frsize reads 0. f_bavail
  // is what unprivileged callers may use, which can be less than f_bfree.
  const ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (freeToCaller) freeToCaller->QuadPart = unit * vfs.f_bavail;
  if (total) total->QuadPart = unit * vfs.f_blocks;
  if (totalFree) totalFree->QuadPart = unit * vfs.f_bfree;
  return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR rootPath, LPWSTR volumeName, DWORD volumeNameSize,
                           LPDWORD serialNumber, LPDWORD maxComponentLength,
                           LPDWORD fileSystemFlags, LPWSTR fileSystemName,
                           DWORD fileSystemNameSize) {
  const QString p = pathOf(rootPath);
  struct statfs fs {};
  if (p.isEmpty() || statfs(QFile::encodeName(p).constData(), &fs) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // No volume label is available, so an empty name is returned. The serial number comes from the
  // first word of f_fsid.
  if (volumeName && volumeNameSize) volumeName[0] = 0;
  if (serialNumber) *serialNumber = static_cast<DWORD>(fs.f_fsid.__val[0]);
  if (maxComponentLength) *maxComponentLength = static_cast<DWORD>(fs.f_namelen);
  if (fileSystemFlags) *fileSystemFlags = 0;
  const QString name = volumeTypeName(p, static_cast<long>(fs.f_type));
  if (fileSystemName && !win32::wcopy(fileSystemName, fileSystemNameSize, name)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}
