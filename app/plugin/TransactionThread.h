// The help worker: queues requests and hands a copy of each back through
// doTransaction (emitted on the worker thread, so a receiver on the GUI
// thread gets them queued, in posting order). It does no work itself.
#pragma once

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class Transaction;

class TransactionThread : public QThread {
  Q_OBJECT

 public:
  // Starts the thread at once.
  TransactionThread();
  // Drops the requests still queued and waits for the thread to end.
  ~TransactionThread() override;

  // Takes ownership of item.
  void Post(Transaction* item);

 signals:
  // The receiver owns the copy.
  void doTransaction(Transaction* copy);

 protected:
  void run() override;

 private:
  QList<Transaction*> m_queue;  // guarded by m_lock
  QWaitCondition m_wakeUp;
  QMutex m_lock;
};
