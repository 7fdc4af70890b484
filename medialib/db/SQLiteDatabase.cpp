#include "SQLiteDatabase.h"

#include <QMutexLocker>
#include <QSqlQuery>

#include "CommonFunc.h"

namespace {

// Prepares sql, binds the values in order and runs it.
bool runBound(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
  if (!query.prepare(sql))
    return false;
  for (const QVariant& value : values)
    query.addBindValue(value);
  return query.exec();
}

} // namespace

SQLiteDatabase::SQLiteDatabase() = default;

SQLiteDatabase::~SQLiteDatabase() = default;

QString SQLiteDatabase::getRealConnectionName()
{
  return getConnectionName() + QString::number(QueryCurrentThreadId());
}

QString SQLiteDatabase::getDatabasePath()
{
  return getDataFolder() + QLatin1Char('/') + getDatabaseName();
}

bool SQLiteDatabase::openConnection()
{
  QMutexLocker locker(&m_mutex);
  const quint32 threadId = QueryCurrentThreadId();
  bool counted = false;
  for (QPair<quint32, qint32>& entry : m_connections) {
    if (entry.first == threadId) {
      ++entry.second;
      counted = true;
      break;
    }
  }
  if (!counted)
    m_connections.append(qMakePair(threadId, qint32(1)));

  const QString name = getRealConnectionName();
  if (QSqlDatabase::connectionNames().contains(name)) {
    // The thread has this connection already; it may be one whose first
    // open failed, so report whether it is open now rather than success.
    return QSqlDatabase::database(name, true).isOpen();
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(getDatabasePath());
  return db.open();
}

void SQLiteDatabase::closeConnection()
{
  QMutexLocker locker(&m_mutex);
  const quint32 threadId = QueryCurrentThreadId();
  for (int i = 0; i < m_connections.size(); ++i) {
    if (m_connections[i].first != threadId)
      continue;
    if (--m_connections[i].second <= 0) {
      const QString name = getRealConnectionName();
      {
        // The handle must be gone before the name is removed.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(name);
      m_connections.remove(i);
    }
    return;
  }
}

QSqlDatabase SQLiteDatabase::getDatabase()
{
  QMutexLocker locker(&m_mutex);
  return QSqlDatabase::database(getRealConnectionName(), true);
}

bool SQLiteDatabase::isTableCreated(QString tableName)
{
  QSqlDatabase db = getDatabase();
  if (!db.isOpen())
    return false;
  QSqlQuery query(db);
  if (!query.prepare(QStringLiteral(
          "select count(*) from sqlite_master where type='table' and name=?")))
    return false;
  query.bindValue(0, tableName);
  if (!query.exec() || !query.next())
    return false;
  return query.value(0).toInt() > 0;
}

bool SQLiteDatabase::createTableIfMissing(const QString& createStatement)
{
  if (isTableCreated(getTableName()))
    return true;
  return execBound(createStatement);
}

bool SQLiteDatabase::runIgnoringFailures(const QStringList& statements)
{
  for (const QString& statement : statements)
    execBound(statement);
  return true;
}

bool SQLiteDatabase::execBound(const QString& sql, const QVariantList& values)
{
  QSqlDatabase db = getDatabase();
  if (!db.isOpen())
    return false;
  QSqlQuery query(db);
  return runBound(query, sql, values);
}

bool SQLiteDatabase::selectIds(const QString& sql, const QVariantList& values,
                               QVector<int>* ids)
{
  QSqlDatabase db = getDatabase();
  if (!db.isOpen())
    return false;
  QSqlQuery query(db);
  if (!runBound(query, sql, values))
    return false;
  while (query.next())
    ids->append(query.value(0).toInt());
  return true;
}

QStringList SQLiteDatabase::selectSortedTexts(const QString& sql)
{
  QStringList texts;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen())
    return texts;
  QSqlQuery query(db);
  if (!query.exec(sql))
    return texts;
  while (query.next())
    texts.append(query.value(0).toString());
  texts.sort(Qt::CaseSensitive);
  return texts;
}
