// Basic information of one video (size, duration, aspect, artist) and its
// thumbnail, read through the video information library and libmediainfo.
#pragma once

#include <windows.h>

#include <QByteArray>
#include <QString>

#include <atomic>

#ifndef CO_E_DLLNOTFOUND
#define CO_E_DLLNOTFOUND static_cast<HRESULT>(0x800401F8)
#endif

// One read's result; made per call and not shared between threads.
class VideoBasicInfo {
 public:
  VideoBasicInfo();
  ~VideoBasicInfo();

  void Clear();
  // Reads path (local path or URL) and a thumbnail fitted into the
  // width x height box. 0 when a thumbnail was made; CO_E_DLLNOTFOUND when
  // the library is not loaded (everything stays cleared); otherwise the
  // library's status, E_FAIL when it gave none. The size, aspect and
  // duration are filled as far as the library read them; callers copy the
  // fields only for a result that is not negative.
  HRESULT ReadFileWithThumbnail(QString path, int width, int height);
  // The same, abandoned with E_ABORT as soon as *cancel becomes true (also
  // while the library waits on a network source).
  HRESULT ReadFileWithThumbnail(QString path, int width, int height,
                                const std::atomic_bool* cancel);

  QByteArray thumbnail;  // BMP file bytes; empty when none
  int width;
  int height;
  int duration;    // milliseconds
  int extraValue;  // the library's last record value (frames per 1000 s)
  int aspectRatioX;
  int aspectRatioY;
  int year;        // never filled: 0
  QString artist;  // the "Performer" field
  QString genre;   // never filled: empty

 private:
  VideoBasicInfo(const VideoBasicInfo&) = delete;
  VideoBasicInfo& operator=(const VideoBasicInfo&) = delete;

  HRESULT readWithLibrary(HMODULE module, const QString& path, int boxWidth, int boxHeight);
};

// Appends a 14-byte BMP file header and the packed DIB of dib (40-byte
// header and biSizeImage pixel bytes) to out. False, out untouched, for a
// null handle or a DIB that does not hold what its header claims. Never
// frees the handle.
bool DibToBmpBytes(HGLOBAL dib, QByteArray* out);
