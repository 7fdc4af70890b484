// The database files of the photo and video catalogues, by file name.
#pragma once

#include <QString>

#include "CommonFunc.h"

namespace testsupport {

inline QString photoDb(const QString& name) {
  return GetOrvPhotoDataPath() + QLatin1Char('/') + name;
}

inline QString videoDb(const QString& name) {
  return GetOrvVideoDataPath() + QLatin1Char('/') + name;
}

}  // namespace testsupport
