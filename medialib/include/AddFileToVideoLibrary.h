// Worker thread that adds one video to the library's VideoInfo table, with
// size, duration and thumbnail supplied by the caller or read from the file.
// No in-memory model is told.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QThread>

#include <atomic>

#include "DBVideoInfo.h"
#include "MyAddVideoInfo.h"

class AddFileToVideoLibrary : public QThread {
 public:
  AddFileToVideoLibrary();
  // Releases the information copy; does not stop the thread (the owner
  // calls Stop() first when it started it).
  ~AddFileToVideoLibrary() override;

  // Keeps a copy of info (its DIB duplicated; null for none) and starts
  // adding path at idle priority. False, with nothing changed, while a
  // previous add is still running: its copy is in use.
  bool Start(QString path, MyAddVideoInfo* info);
  // Raises the stop flag (which also abandons a video read in progress)
  // and waits for the thread; true.
  bool Stop();
  // Frees the information copy and its DIB.
  void ReleaseVideoInfo();

 protected:
  void run() override;

 private:
  bool addVideoFile(QString path);
  void getVideoBaseInfoFromFile(QFileInfo& file, DBVideoInfo& row);
  bool getThumbnailFromFile(QFileInfo& file, DBVideoInfo& row);
  void takeCallerInformation(DBVideoInfo& row);

  QString m_path;
  std::atomic_bool m_stop;
  MyAddVideoInfo* m_videoInfo;  // owned copy, or null
};
