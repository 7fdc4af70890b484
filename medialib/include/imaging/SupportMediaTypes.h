// Which files the media library handles: image, video and music type
// lists read from "orv.conf" and "orvVideo.conf" in the running program's
// folder, each cached once it has been read non-empty.
#pragma once

#include <QString>
#include <QStringList>

class SupportMediaTypes {
 public:
  SupportMediaTypes();
  ~SupportMediaTypes();

  QString getApplicationSettingsFile();
  QString getSupportedImageFileType();
  QString getSupportedVideoFileType();
  QString getSupportedMusicFileType();
  // Whether the raw list contains extension anywhere, ignoring case.
  bool isSupportedImageFile(QString& extension);
  bool isSupportedVideoFile(QString& extension);
  bool isSupportedMusicFile(QString& extension);
  QStringList getSupportedImageFilters();
  QStringList getSupportedVideoFilters();
  QStringList getSupportedMusicFilters();
  QStringList getOrvFilters();

  // The raw picture types of "orv.conf" (read at every call).
  static QString RawFileTypes();

 private:
  QString m_imageTypes;
  QString m_videoTypes;
  QString m_musicTypes;
};
