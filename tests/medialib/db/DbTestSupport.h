// Helpers for the database tests: a private connection that looks at a
// database file from outside the table classes, data folder clean-up and
// work run on a thread of its own.
#pragma once

#include <QAtomicInt>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVector>

#include "CommonFunc.h"

namespace dbtest {

using Row = QVector<QVariant>;

// Every row of sql run on the file at path (through its own connection).
inline QVector<Row> rows(const QString& path, const QString& sql, const QVariantList& values = {}) {
  static QAtomicInt serial;
  const QString name = QStringLiteral("inspect%1").arg(serial.fetchAndAddRelaxed(1));
  QVector<Row> result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      query.prepare(sql);
      for (const QVariant& value : values) query.addBindValue(value);
      if (query.exec()) {
        while (query.next()) {
          Row row;
          for (int i = 0; i < query.record().count(); ++i) row.append(query.value(i));
          result.append(row);
        }
      }
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

// The first column of the first row; invalid when there is none.
inline QVariant scalar(const QString& path, const QString& sql, const QVariantList& values = {}) {
  const QVector<Row> all = rows(path, sql, values);
  return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

inline QString photoFile(const QString& name) {
  return GetOrvPhotoDataPath() + QLatin1Char('/') + name;
}

inline QString videoFile(const QString& name) {
  return GetOrvVideoDataPath() + QLatin1Char('/') + name;
}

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

}  // namespace dbtest
