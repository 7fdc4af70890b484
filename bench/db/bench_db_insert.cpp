// Inserts 10,000 photo rows in one transaction through ImageInfoDB and has
// the sqlite3 shell run the same statements (values written as literals) in
// one transaction on an equal table; prints both times and their ratio.
// Goal: the table class within 2x of the shell.
//
// Runs in a private temporary data folder; never touches the user's own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include "ImageInfoDB.h"

namespace {

const int kRows = 10000;
const int kRounds = 5;

// Every varying field depends on i, so all 10,000 rows differ in name, path, size, date, comment
// and latitude.
DBImageInfo photoRow(int i) {
  DBImageInfo row;
  row.name = QStringLiteral("photo_%1.jpg").arg(i);
  row.fullPath = QStringLiteral("/home/user/Pictures/2024/photo_%1.jpg").arg(i);
  row.fileSize = 2000000 + i;
  // addSecs(i) spaces the rows one second apart from the same base time.
  row.mediaModifyDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)).addSecs(i);
  row.mediaTag = QStringLiteral("sea,sun");
  row.mediaComment = QStringLiteral("comment %1").arg(i);
  row.exifDate = QStringLiteral("2024:05:06 07:08:09");
  row.orientation = 1;
  row.latitude = 47.123456 + i * 1e-6;
  row.longitude = 8.654321;
  row.altitude = 412.5;
  row.address = QStringLiteral("Harbour");
  return row;
}

QString literal(const QString& text) {
  QString quoted = text;
  // SQL string literals escape a quote by doubling it; for example, O'Brien becomes 'O''Brien'.
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Seventeen significant digits in 'g' form round-trip any double, so the shell stores the same
// REAL values as the table class.
QString literal(double value) { return QString::number(value, 'g', 17); }

QString insertStatement(const DBImageInfo& r) {
  // The order here must match the column list below position for position; originalPath is always
  // written as NULL, and booleans are written as 0 or 1.
  const QStringList values = {literal(r.name),
                              literal(r.fullPath),
                              QString::number(r.fileSize),
                              literal(r.mediaModifyDate.toString(Qt::ISODateWithMs)),
                              QString::number(r.mediaRating),
                              literal(r.mediaTag),
                              literal(r.mediaComment),
                              literal(r.exifDate),
                              QString::number(r.orientation),
                              literal(r.latitude),
                              literal(r.longitude),
                              literal(r.altitude),
                              literal(r.address),
                              QString::number(int(r.faceDetected)),
                              QString::number(int(r.fIsDeleted)),
                              QString::number(int(r.fIsEdited)),
                              "NULL",
                              QString::number(int(r.fIsPhotoRoll)),
                              QString::number(int(r.fIsLocalLost))};
  return QStringLiteral(
             "INSERT INTO ImageInfo(name, fullPath, fileSize, mediaModifyDate, mediaRating, "
             "mediaTag, mediaComment, exifDate, orientation, latitude, longitude, altitude, "
             "address, faceDetected, fIsDeleted, fIsEdited, originalPath, fIsPhotoRoll, "
             "fIsLocalLost) VALUES(%1);\n")
      .arg(values.join(QStringLiteral(", ")));
}

// Milliseconds for one round through the table class on a fresh file.
qint64 timeTableClass(const QVector<DBImageInfo>& rows) {
  ImageInfoDB table;
  // Deleting the previous round's file makes each round insert into an empty database; the schema
  // and indexes are built before the timer starts.
  QFile::remove(table.getDatabasePath());
  table.openConnection();
  table.createTable();
  table.createIndex();

  QElapsedTimer timer;
  timer.start();
  // One explicit transaction around all inserts mirrors the BEGIN/COMMIT wrapping of the shell
  // script.
  table.getDatabase().transaction();
  // Each row is copied because insertRecord takes a non-const pointer.
  for (DBImageInfo row : rows) {
    // On the first failed insert the loop stops, and the time reported covers only the rows
    // inserted so far.
    if (!table.insertRecord(&row)) {
      std::fprintf(stderr, "insert failed\n");
      break;
    }
  }
  table.getDatabase().commit();
  // The time is read after commit but before closing, so the close is not timed.
  const qint64 elapsed = timer.elapsed();
  table.closeConnection();
  return elapsed;
}

bool runShell(const QString& shell, const QString& database, const QString& script) {
  QProcess process;
  process.setStandardInputFile(script);
  process.start(shell, {database});
  // A timeout of -1 waits without limit; a failed start, crash or nonzero exit code all yield
  // false.
  return process.waitForFinished(-1) && process.exitCode() == 0;
}

// Milliseconds for one round of the shell on a fresh file (schema made
// before the clock starts; the clock includes the shell's start-up).
qint64 timeShell(const QString& shell, const QString& folder, const QString& schemaScript,
                 const QString& insertScript) {
  const QString database = folder + QStringLiteral("/shell.db");
  QFile::remove(database);
  // Applying the schema in a separate process before the clock starts keeps table creation out of
  // the shell timing.
  if (!runShell(shell, database, schemaScript)) return -1;
  QElapsedTimer timer;
  timer.start();
  if (!runShell(shell, database, insertScript)) return -1;
  return timer.elapsed();
}

void writeFile(const QString& path, const QString& text) {
  QFile file(path);
  // The result of open is not checked, so a failed open leaves the script missing or stale.
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(text.toUtf8());
}

qint64 median(QVector<qint64> values) {
  std::sort(values.begin(), values.end());
  // For kRounds 5 the median is index 2 of the sorted copy.
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  // Setting XDG_DATA_HOME before QCoreApplication exists sends data-location lookups into the
  // temporary folder, which QTemporaryDir deletes when main returns.
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  QCoreApplication app(argc, argv);

  QVector<DBImageInfo> rows;
  // The script is built from exactly the rows the table class receives, so both sides insert
  // identical data.
  QString inserts = QStringLiteral("BEGIN;\n");
  for (int i = 0; i < kRows; ++i) {
    rows.append(photoRow(i));
    inserts += insertStatement(rows.last());
  }
  inserts += QStringLiteral("COMMIT;\n");

  // id is INTEGER PRIMARY KEY and is left out of the inserts, so SQLite assigns it; the three
  // non-unique indexes are maintained during the timed inserts.
  const QString schema = QStringLiteral(
      "CREATE TABLE [ImageInfo] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,"
      "[fullPath] TEXT NULL,[fileSize] BIGINT NULL,[mediaModifyDate] TIMESTAMP DEFAULT "
      "CURRENT_TIMESTAMP NULL,[mediaRating] INTEGER NULL,[mediaTag] TEXT NULL,"
      "[mediaComment] TEXT NULL,[exifDate] INTEGER NULL,[orientation] INTEGER NULL,"
      "[latitude] REAL NULL,[longitude] REAL NULL,[altitude] REAL NULL,[address] TEXT "
      "NULL,[faceDetected] INTEGER NULL,[fIsDeleted] INTEGER NULL,[fIsEdited] INTEGER "
      "NULL,[originalPath] TEXT NULL,[fIsPhotoRoll] INTEGER NULL,[fIsLocalLost] INTEGER "
      "NULL);\n"
      "CREATE INDEX [IDX_ImageInfo_fullPath] ON [ImageInfo] ([fullPath] ASC);\n"
      "CREATE INDEX [IDX_ImageInfo_name] ON [ImageInfo] ([name] ASC);\n"
      "CREATE INDEX [IDX_ImageInfo_mediaModifyDate] ON [ImageInfo] ([mediaModifyDate] "
      "ASC);\n");
  const QString schemaScript = home.filePath(QStringLiteral("schema.sql"));
  const QString insertScript = home.filePath(QStringLiteral("inserts.sql"));
  writeFile(schemaScript, schema);
  writeFile(insertScript, inserts);

  QVector<qint64> tableTimes;
  for (int round = 0; round < kRounds; ++round) tableTimes.append(timeTableClass(rows));
  const qint64 tableMs = median(tableTimes);
  std::printf("table class: %d rows in one transaction: %lld ms (median of %d)\n", kRows,
              static_cast<long long>(tableMs), kRounds);

  // findExecutable searches PATH; if nothing is found, only the table-class time is printed and
  // the program exits with 0.
  const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (shell.isEmpty()) {
    std::printf("sqlite3 shell not found: no comparison (install package sqlite3)\n");
    return 0;
  }
  QVector<qint64> shellTimes;
  for (int round = 0; round < kRounds; ++round) {
    const qint64 ms = timeShell(shell, home.path(), schemaScript, insertScript);
    // A -1 from either the schema run or the insert run aborts with exit code 1.
    if (ms < 0) {
      std::fprintf(stderr, "the sqlite3 shell failed\n");
      return 1;
    }
    shellTimes.append(ms);
  }
  const qint64 shellMs = median(shellTimes);
  std::printf("sqlite3 shell: same statements in one transaction: %lld ms (median of %d)\n",
              static_cast<long long>(shellMs), kRounds);
  std::printf("ratio table class / shell: %.2f (goal: at most 2.00)\n",
              double(tableMs) / double(std::max<qint64>(shellMs, 1)));
  return 0;
}
