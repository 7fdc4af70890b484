// Anything a slide show can show: a path, a display name and a small picture.
#pragma once

#include <QPixmap>
#include <QString>

// No virtual destructor: an implementing class that needs one declares it.
class ISlideShowFile {
 public:
  ISlideShowFile() = default;
  ISlideShowFile(const ISlideShowFile&) {}
  ISlideShowFile& operator=(const ISlideShowFile&) { return *this; }

  virtual QString getFullPath() = 0;
  virtual QString getName() = 0;
  virtual QPixmap getPixmapSmall() = 0;

 protected:
  ~ISlideShowFile() = default;
};
