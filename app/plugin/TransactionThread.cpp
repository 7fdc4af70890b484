/*
 * Runs a producer-consumer queue. Post appends under the mutex and wakes the thread; run takes the
 * items in order, emits a clone of each and deletes the original. The destructor discards the
 * pending items and queues the kStop marker, so run returns and wait can finish.
 */
#include "TransactionThread.h"

#include "Transaction.h"

#include <QMetaType>

#include <cstdint>

namespace {
// The stop request; never dereferenced.
Transaction* const kStop = reinterpret_cast<Transaction*>(~std::uintptr_t(0));
}  // namespace

TransactionThread::TransactionThread() {
  // Registering the type lets the Transaction* signal cross threads through queued connections.
  qRegisterMetaType<Transaction*>("Transaction*");
  start(QThread::InheritPriority);
}

TransactionThread::~TransactionThread() {
  {
    QMutexLocker locker(&m_lock);
    qDeleteAll(m_queue);
    m_queue.clear();
    m_queue.append(kStop);
    m_wakeUp.wakeOne();
  }
  wait();
}

void TransactionThread::Post(Transaction* item) {
  QMutexLocker locker(&m_lock);
  m_queue.append(item);
  m_wakeUp.wakeOne();
}

void TransactionThread::run() {
  forever {
    Transaction* item = nullptr;
    {
      QMutexLocker locker(&m_lock);
      while (m_queue.isEmpty()) m_wakeUp.wait(&m_lock);
      item = m_queue.takeFirst();
    }
    if (item == kStop) return;
    emit doTransaction(item->Clone());
    delete item;
  }
}
