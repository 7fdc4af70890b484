// Helpers for the database tests: a private connection that looks at a
// database file from outside the table classes, data folder clean-up and
// work run on a thread of its own.
#pragma once

#include <QDir>
#include <QThread>

#include "CatalogueFiles.h"
#include "CommonFunc.h"
#include "SQLiteDatabase.h"
#include "SqlRows.h"

namespace dbtest {

using testsupport::photoDb;
using testsupport::Row;
using testsupport::rows;
using testsupport::scalar;
using testsupport::videoDb;

// Removes both data folders with every database file in them.
inline void removeDataFolders() {
  QDir(GetOrvPhotoDataPath()).removeRecursively();
  QDir(GetOrvVideoDataPath()).removeRecursively();
}

// Runs work on a thread of its own and waits for it.
template <typename Work>
void onOtherThread(Work work) {
  QThread* thread = QThread::create(work);
  thread->start();
  thread->wait();
  delete thread;
}

// Lengthens the wait for a database locked by another connection while it
// lives, so that a test tells one wait, or none, from the slowness of a
// busy machine by seconds to spare.
class LongerBusyWait {
 public:
  explicit LongerBusyWait(int ms) { SQLiteDatabase::setBusyWaitMs(ms); }
  ~LongerBusyWait() { SQLiteDatabase::setBusyWaitMs(SQLiteDatabase::kDefaultBusyWaitMs); }
  LongerBusyWait(const LongerBusyWait&) = delete;
  LongerBusyWait& operator=(const LongerBusyWait&) = delete;
};

}  // namespace dbtest
