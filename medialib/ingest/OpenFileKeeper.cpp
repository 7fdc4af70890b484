#include "ingest/OpenFileKeeper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include "SQLiteDatabase.h"

namespace ingestkeep {
namespace {

struct Kept {
  QString connection;
  ino_t inode = 0;
};

QMutex g_lock;
// Guarded by g_lock; by database path.
QHash<QString, Kept>* g_kept = nullptr;

ino_t inodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Closes a kept connection from any thread: taking it out of the registry
// drops its last reference, and its driver closes the file as it goes. A
// lookup by name first (to close it explicitly) is refused on any thread
// but the application's, to which the connection belongs, and a worker
// lets go of a replaced file's connection.
void closeConnection(const QString& name) { QSqlDatabase::removeDatabase(name); }

// At the application object's end: the last closes, which leave each file
// whole without its log.
void closeAll() {
  QMutexLocker locker(&g_lock);
  if (!g_kept) return;
  for (const Kept& kept : qAsConst(*g_kept)) closeConnection(kept.connection);
  delete g_kept;
  g_kept = nullptr;
}

bool writable(const QString& path) {
  return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

}  // namespace

void keepOpen(const QVector<SQLiteDatabase*>& tables) {
  if (!QCoreApplication::instance()) return;  // nothing would ever close them
  QMutexLocker locker(&g_lock);
  if (!g_kept) {
    g_kept = new QHash<QString, Kept>;
    qAddPostRoutine(closeAll);
  }
  for (SQLiteDatabase* table : tables) {
    const QString path = table->getDatabasePath();
    const ino_t inode = inodeOf(path);
    if (inode == 0 || !writable(path)) continue;
    auto found = g_kept->find(path);
    if (found != g_kept->end()) {
      if (found->inode == inode) continue;
      closeConnection(found->connection);
      g_kept->erase(found);
    }
    static int serial = 0;
    const QString name = QStringLiteral("keep-open-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // A first read attaches the connection to the log and its index.
    if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("select count(*) from sqlite_master"))) {
      db = QSqlDatabase();
      closeConnection(name);
      continue;
    }
    // The application's thread closes it; nothing else ever uses it.
    db.driver()->moveToThread(QCoreApplication::instance()->thread());
    g_kept->insert(path, Kept{name, inode});
  }
}

}  // namespace ingestkeep
