#include "CommonFunc.h"

#include <QDir>
#include <QRegion>
#include <QVector>

#include <climits>
#include <cstring>

namespace {

// Asked whole: a user's folder may be longer than a fixed path buffer.
QString shellFolder(int csidl) { return win32::knownFolderPath(csidl, true); }

QString dataFolder(const QString& subPath) {
  const QString path = GetLocalAppDataPath() + QLatin1Char('/') + subPath;
  QDir().mkpath(path);
  return path;
}

QString lastComponent(const QString& path) {
  const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

// The palette of a DIB: biClrUsed entries, or the full table for a bit
// depth of 8 or less when biClrUsed is 0.
quint64 paletteEntries(const BITMAPINFOHEADER& header) {
  if (header.biClrUsed) return header.biClrUsed;
  return header.biBitCount <= 8 ? (1ull << header.biBitCount) : 0;
}

// Whether the rectangles from first on (one band) have the x extents of
// the band of the same size just before them and touch it from below.
bool continuesBand(const QVector<QRect>& rects, int bandStart, int first) {
  const int count = rects.size() - first;
  if (count != first - bandStart || rects[bandStart].bottom() != rects[first].top() - 1)
    return false;
  for (int i = 0; i < count; ++i)
    if (rects[bandStart + i].left() != rects[first + i].left() ||
        rects[bandStart + i].right() != rects[first + i].right())
      return false;
  return true;
}

// Appends the runs of non-zero pixels of row y as one band of height 1; a
// band equal to the one right above it makes that one taller instead. The
// rectangles stay in the banded order QRegion keeps, so the region is built
// in one pass: uniting run after run into a growing region costs rects
// squared (18 s for a 256x256 checkerboard).
void addRowRuns(const BYTE* row, int width, int y, QVector<QRect>& rects, int& bandStart) {
  const int first = rects.size();
  for (int x = 0; x < width;) {
    if (!row[x]) {
      ++x;
      continue;
    }
    const int x1 = x;
    while (x < width && row[x]) ++x;
    rects.append(QRect(x1, y, x - x1, 1));
  }
  if (first == rects.size()) return;
  if (first > 0 && continuesBand(rects, bandStart, first)) {
    for (int i = bandStart; i < first; ++i) rects[i].setBottom(y);
    rects.resize(first);
  } else {
    bandStart = first;
  }
}

HRGN regionFromMaskBits(const BITMAPINFOHEADER& header, const BYTE* rows, quint64 available) {
  const int width = header.biWidth;
  if (header.biHeight == INT_MIN) return nullptr;  // no positive height to match
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const bool bottomUp = header.biHeight > 0;
  const quint64 stride = ((8ull * static_cast<quint64>(width) + 31) / 32) * 4;
  if (width <= 0 || height <= 0 || stride * static_cast<quint64>(height) > available)
    return nullptr;
  QVector<QRect> rects;
  int bandStart = 0;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = rows + stride * static_cast<quint64>(bottomUp ? height - 1 - y : y);
    addRowRuns(row, width, y, rects, bandStart);
  }
  if (rects.isEmpty()) return nullptr;
  QRegion area;
  area.setRects(rects.constData(), rects.size());
  return win32::createRegion(area);
}

}  // namespace

QString GetMyPicturesPath() { return shellFolder(CSIDL_MYPICTURES); }
QString GetMyMusicPath() { return shellFolder(CSIDL_MYMUSIC); }
QString GetMyVideosPath() { return shellFolder(CSIDL_MYVIDEO); }
QString GetLocalAppDataPath() { return shellFolder(CSIDL_LOCAL_APPDATA); }

QString GetOrvCameraDataPath() { return dataFolder(QStringLiteral("Nimbrel/OrvCamera")); }
QString GetOrvPhotoDataPath() { return dataFolder(QStringLiteral("Nimbrel/OrvPhoto")); }
QString GetOrvVideoDataPath() { return dataFolder(QStringLiteral("Nimbrel/OrvVideo")); }

DWORD QueryCurrentThreadId() { return GetCurrentThreadId(); }

QString GetFileExtension(const QString& path) {
  const QString name = lastComponent(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  return name.mid(dot).left(255);
}

quint64 GetDiskFreeBytes(const WCHAR* path) {
  if (!path || !path[0]) return 0;
  ULARGE_INTEGER available = {};
  if (!GetDiskFreeSpaceExW(path, &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

HRGN CreateRegionFromMask(HGLOBAL dib) {
  if (!dib) return nullptr;
  const SIZE_T size = GlobalSize(dib);
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  if (!bytes) return nullptr;
  HRGN region = nullptr;
  BITMAPINFOHEADER header;
  if (size >= sizeof(header)) {
    std::memcpy(&header, bytes, sizeof(header));
    const quint64 offset = sizeof(header) + 4 * paletteEntries(header);
    if (header.biBitCount == 8 && header.biCompression == BI_RGB && offset <= size)
      region = regionFromMaskBits(header, bytes + offset, size - offset);
  }
  GlobalUnlock(dib);
  return region;
}

void GetPathFolder(const WCHAR* fullPath, WCHAR* folder) {
  if (!folder) return;
  folder[0] = 0;
  const QString path = win32::toQString(fullPath);
  const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) win32::wcopy(folder, MAX_PATH, path.left(cut + 1));
}

DWORD LaunchProcess(const WCHAR* exePath, const WCHAR* arguments, bool waitForIdle) {
  if (!exePath || !exePath[0]) return 0;
  WCHAR folder[MAX_PATH] = {};
  GetPathFolder(exePath, folder);
  QString commandLine = lastComponent(win32::toQString(exePath));
  if (arguments) commandLine += QLatin1Char(' ') + win32::toQString(arguments);
  QVector<WCHAR> line(commandLine.size() + 1, 0);
  win32::wcopy(line.data(), static_cast<size_t>(line.size()), commandLine);

  STARTUPINFOW startup = {};
  startup.cb = 68;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(exePath, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder, &startup, &info))
    return 0;
  CloseHandle(info.hThread);
  if (waitForIdle) WaitForInputIdle(info.hProcess, 15000);
  CloseHandle(info.hProcess);
  return info.dwProcessId;
}
