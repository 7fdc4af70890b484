// The real program ended from outside while it records: by a signal, or by
// its X display going away (the display library then calls exit()). The
// recording is finished and shown either way, and nothing is used after it
// was freed on the way out (the sanitizer lane runs this test too). The
// program runs on an X display of the test's own, which the test can take
// away; the record button is clicked there with xdotool.
#include "ProgramFolder.h"
#include "VideoProbe.h"

#include "CommonFunc.h"
#include "OrvCameraMainPage.h"
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <signal.h>

namespace {

// What a recording has on the disk before the test ends the program: some
// seconds of pictures.
constexpr qint64 kRecordedBytes = 200000;

// An Xvfb of the test's own, as large as the test's display.
class PrivateDisplay {
 public:
  ~PrivateDisplay() { stop(); }
  bool start() {
    m_server.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!m_server.waitForReadyRead(20000)) return false;
    m_name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
    for (int tries = 0; tries < 100; ++tries) {
      if (run(QStringLiteral("xprop"), {"-root"}) == 0) return true;
      QThread::msleep(100);
    }
    return false;
  }
  void stop() {
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.kill();
    m_server.waitForFinished(10000);
  }
  QProcessEnvironment environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
  }
  // Runs an X client on this display; its exit code, or -1.
  int run(const QString& program, const QStringList& arguments,
          QByteArray* output = nullptr) const {
    QProcess client;
    client.setProcessEnvironment(environment());
    client.start(program, arguments);
    if (!client.waitForFinished(20000)) {
      client.kill();
      client.waitForFinished();
      return -1;
    }
    if (output) *output = client.readAllStandardOutput();
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  }

 private:
  QProcess m_server;
  QString m_name;
};

// A recording of the page's naming in the Videos folder, hidden while it
// is being written; empty when there is none.
QString hiddenRecording() {
  const QDir videos(GetMyVideosPath());
  for (const QString& name : videos.entryList({"*.mp4"}, QDir::Files | QDir::Hidden)) {
    const QString path = videos.filePath(name);
    if (GetFileAttributesW(win32::wptr(path)) & FILE_ATTRIBUTE_HIDDEN) return path;
  }
  return QString();
}

}  // namespace

class TestProgramEnd : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void signalWhileRecordingFinishesTheFile_data();
  void signalWhileRecordingFinishesTheFile();
  void lostDisplayWhileRecordingFinishesTheFile();

 private:
  // Starts the program in video mode on the display and clicks its record
  // button until a recording runs; the recording's file.
  QString startRecording(const PrivateDisplay& display, QProcess& program);
  // Waits for the program's end; its error output.
  QByteArray waitForEnd(QProcess& program);

  QPoint m_recordButton;  // in the page window's coordinates
};

// Where the record button of a page in video mode lies, found on a page of
// the test's own laid out as the program lays out its window.
void TestProgramEnd::initTestCase() {
  ProgramFolder folder;
  LoadStringTable(u"Camera.xml", nullptr);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false, "cameras": [
      {"name": "Zelo HD Camera", "moniker": "@device:pnp:outward", "sizes": [[640,480]]}]})")));
  COrvCameraMainPage::SetMessageBoxHandler([](int, const QString&, const QString&) { return 1; });
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
  const QString mode = QStringLiteral("/CaptureVideo");
  auto* page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode);
  page->SetModeString(mode);
  page->setWindowFlags(Qt::CustomizeWindowHint);
  page->SetEmbedded(0);
  page->show();
  SendMessageW(win32::hwndOf(page), WM_ORV_DEFERRED_INIT, 0, 0);
  QVERIFY(QTest::qWaitForWindowExposed(page));
  QPushButton* record = page->GetToolbarForm()->get_btnRecord();
  QVERIFY(record->isVisible());
  m_recordButton = record->mapTo(page, record->rect().center());
  delete page;
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
}

void TestProgramEnd::init() {
  const QDir videos(GetMyVideosPath());
  for (const QString& name : videos.entryList(QDir::Files | QDir::Hidden))
    QFile::remove(videos.filePath(name));
}

QString TestProgramEnd::startRecording(const PrivateDisplay& display, QProcess& program) {
  program.setProcessEnvironment(display.environment());
  program.start(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera"),
                {QStringLiteral("/CaptureVideo")});
  if (!program.waitForStarted(20000)) return QString();
  QByteArray window;
  for (int tries = 0; tries < 60 && window.isEmpty(); ++tries) {
    display.run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^ZeloCamera$"},
                &window);
    window = window.split('\n').value(0).trimmed();
    if (window.isEmpty()) QThread::msleep(500);
  }
  if (window.isEmpty()) return QString();
  QString file;
  for (int tries = 0; tries < 30 && file.isEmpty(); ++tries) {
    QByteArray geometry;
    display.run(QStringLiteral("xdotool"),
                {"getwindowgeometry", "--shell", QString::fromLatin1(window)}, &geometry);
    QPoint origin;
    for (const QByteArray& line : geometry.split('\n')) {
      if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
    const QPoint at = origin + m_recordButton;
    display.run(QStringLiteral("xdotool"),
                {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    QTest::qWait(1000);
    file = hiddenRecording();
  }
  // A sanitizer build on a busy
  // machine may take a minute to get there.
  for (int tries = 0; tries < 480 && QFileInfo(file).size() < kRecordedBytes; ++tries)
    QTest::qWait(250);
  return file;
}

QByteArray TestProgramEnd::waitForEnd(QProcess& program) {
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
  }
  const QByteArray errors = program.readAllStandardError();
  if (!errors.isEmpty()) qDebug().noquote() << "program's output:\n" << errors;
  return errors;
}

void TestProgramEnd::signalWhileRecordingFinishesTheFile_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGHUP") << int(SIGHUP);
  QTest::newRow("SIGINT") << int(SIGINT);
}

// The page's normal road: the recording stops as by its button, the file
// is shown, and the program ends normally.
void TestProgramEnd::signalWhileRecordingFinishesTheFile() {
  QFETCH(int, signalNumber);
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  const QString file = startRecording(display, program);
  QVERIFY2(!file.isEmpty(), "no recording could be started");
  QVERIFY2(QFileInfo(file).size() >= kRecordedBytes, "the recording did not grow");
  QVERIFY(::kill(static_cast<pid_t>(program.processId()), signalNumber) == 0);
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

// The X display goes away: the display library ends the program with
// exit() from inside its event handling. The recording is finished and
// shown all the same, and no static object touches freed memory.
void TestProgramEnd::lostDisplayWhileRecordingFinishesTheFile() {
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  const QString file = startRecording(display, program);
  QVERIFY2(!file.isEmpty(), "no recording could be started");
  QVERIFY2(QFileInfo(file).size() >= kRecordedBytes, "the recording did not grow");
  display.stop();
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.state(), QProcess::NotRunning);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

QTEST_MAIN(TestProgramEnd)
#include "test_program_end.moc"
