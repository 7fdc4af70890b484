/*
 * Answers which file extensions the program supports, from INI files in the program's folder. The
 * image, video and music lists are read on first use through cached and kept in the object's
 * members. RawFileTypes and the get...FileType readers read their file on every call. A list that
 * comes back empty is read again on the next query, so a setting added later is still picked up.
 */
#include "imaging/SupportMediaTypes.h"

#include <win32/module.h>

#include <QSettings>

namespace {

// The running program's folder (the host's, not the library's).
QString settingsFile(const char* name) { return win32::programFolder() + QLatin1String(name); }

// A missing file or key yields an empty string.
QString setting(const char* file, const char* key) {
  QSettings settings(settingsFile(file), QSettings::IniFormat);
  return settings.value(QLatin1String(key), QString()).toString();
}

// Reads through the given member function only while the cached list is empty.
const QString& cached(QString* list, QString (SupportMediaTypes::*read)(),
                      SupportMediaTypes* self) {
  if (list->isEmpty()) *list = (self->*read)();
  return *list;
}

// The list is '|'-separated and empty parts are dropped: "jpg||png|" gives jpg and png.
QStringList filters(const QString& list) { return list.split('|', Qt::SkipEmptyParts); }

}  // namespace

SupportMediaTypes::SupportMediaTypes() = default;

SupportMediaTypes::~SupportMediaTypes() = default;

QString SupportMediaTypes::getApplicationSettingsFile() { return settingsFile("orv.conf"); }

QString SupportMediaTypes::getSupportedImageFileType() {
  return setting("orv.conf", "SupportMediaTypes/ImageFileType");
}

QString SupportMediaTypes::getSupportedVideoFileType() {
  // The video list comes from its own file, orvVideo.conf, under a different key.
  return setting("orvVideo.conf", "UPnP/type");
}

QString SupportMediaTypes::getSupportedMusicFileType() {
  return setting("orv.conf", "SupportMediaTypes/MusicFileType");
}

QString SupportMediaTypes::RawFileTypes() { return setting("orv.conf", "RawFile/RawFileTypes"); }

bool SupportMediaTypes::isSupportedImageFile(QString& extension) {
  const QString& list = cached(&m_imageTypes, &SupportMediaTypes::getSupportedImageFileType, this);
  // The extension is matched as a case-insensitive substring of the whole stored text, so with
  // "jpg|png" both "PNG" and "pn" match.
  return !list.isEmpty() && list.contains(extension, Qt::CaseInsensitive);
}

bool SupportMediaTypes::isSupportedVideoFile(QString& extension) {
  const QString& list = cached(&m_videoTypes, &SupportMediaTypes::getSupportedVideoFileType, this);
  return !list.isEmpty() && list.contains(extension, Qt::CaseInsensitive);
}

bool SupportMediaTypes::isSupportedMusicFile(QString& extension) {
  const QString& list = cached(&m_musicTypes, &SupportMediaTypes::getSupportedMusicFileType, this);
  return !list.isEmpty() && list.contains(extension, Qt::CaseInsensitive);
}

QStringList SupportMediaTypes::getSupportedImageFilters() {
  return filters(cached(&m_imageTypes, &SupportMediaTypes::getSupportedImageFileType, this));
}

QStringList SupportMediaTypes::getSupportedVideoFilters() {
  return filters(cached(&m_videoTypes, &SupportMediaTypes::getSupportedVideoFileType, this));
}

QStringList SupportMediaTypes::getSupportedMusicFilters() {
  return filters(cached(&m_musicTypes, &SupportMediaTypes::getSupportedMusicFileType, this));
}

QStringList SupportMediaTypes::getOrvFilters() {
  // Concatenated in that order, with no duplicates removed.
  return getSupportedImageFilters() + getSupportedVideoFilters() + getSupportedMusicFilters();
}
