// The worker thread of a browsed media list: takes each item not done,
// downloads images into the list's folder with a 128 x 128 thumbnail, reads
// videos' information and a 256 x 256 thumbnail from their URLs, and hands
// every handled item back to the list. Sleeps while there is nothing to do.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class OrvUPnPFile;
class OrvUPnPFiles;

class BackgroundDownloadFile : public QThread {
  Q_OBJECT

 public:
  // folder ends with a separator; the thread object has no Qt parent.
  BackgroundDownloadFile(OrvUPnPFiles* owner, QString folder);
  // Stops the thread first.
  ~BackgroundDownloadFile() override;

  // Starts the thread for owner; false when it runs. Its work on the items
  // runs at the lowest normal priority; see run().
  bool Start(OrvUPnPFiles* owner);
  bool WakeUp();
  // Ends a download or read in progress and the thread, and waits for it.
  // Call from the thread that owns the list.
  bool Stop();
  bool WaitForNextFile();

  // Each works on a heap copy of an item: 0 when the thread is being
  // stopped, otherwise handled (1, or 2 for a video read).
  int GetImageFile(OrvUPnPFile* file);
  int GetVideoInfo(OrvUPnPFile* file);
  int GetMusicInfo(OrvUPnPFile* file);

  // A local file name made from a server's title: no separators, no "..",
  // no control characters, bounded length; never empty.
  static QString SafeLocalName(const QString& title);
  // The local file name of a download: the safe name of title, the counter
  // and the extension, the title shortened so that the whole fits the
  // file systems' 255-byte limit for one name.
  static QString LocalFileName(const QString& title, qint64 counter, const QString& extension);

  // A download that receives less than 32 KiB in this long, or a video
  // read that takes longer, ends as a failed item (process-wide; 30 s at
  // first). A picture well beyond the size its server gave (256 MiB when
  // it gives none) fails as well.
  static void SetTransferTimeLimit(int milliseconds);
  // A picture that has not come whole in this long, however steadily it
  // comes, ends as a failed item (process-wide; kPictureTimeLimitMs at
  // first).
  static void SetPictureTimeLimit(int milliseconds);
  static constexpr int kPictureTimeLimitMs = 5 * 60 * 1000;
  // For tests: called on the worker thread each time it has handed a
  // picture's transfer over, before it waits for its end (null: nothing).
  using TransferHook = void (*)();
  static void SetTransferStartedHook(TransferHook hook);

 protected:
  void run() override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};
