// Worker thread that adds one photo to the library's databases: its
// ImageInfo row (filled from the file and its EXIF data) and its four
// thumbnail rows. No in-memory model is told.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QThread>

#include <atomic>

#include "DBImageInfo.h"
#include "DBImageThumbnail.h"

class AddFileToPhotoLibrary : public QThread {
 public:
  AddFileToPhotoLibrary();
  // Does not stop the thread: the owner calls Stop() first when it started it.
  ~AddFileToPhotoLibrary() override;

  // Starts adding path at idle priority. False (nothing changed) while a
  // previous add is still running.
  bool Start(QString path);
  // Raises the stop flag and waits for the thread; true.
  bool Stop();

 protected:
  void run() override;

 private:
  bool addPhotoFile(QString path);
  void getDBImageInfoFromImageFile(QFileInfo& file, DBImageInfo& row);
  void getDBImageThumbnailFromImageFile(QFileInfo& file, DBImageThumbnail& row, int width,
                                        int height);
  double DMSToDecimal(QString text);
  void LoadPhotoGPSInfo(QString path, QString& latitude, QString& longitude, QString& altitude);

  QString m_path;
  std::atomic_bool m_stop;  // never read by the photo add
};
