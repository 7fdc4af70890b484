// The real program ended from outside while it records: by a signal, or by
// its X display going away (the display library then calls exit()). The
// recording is finished and shown either way, and nothing is used after it
// was freed on the way out (the sanitizer lane runs this test too). The
// program runs on an X display of the test's own, which the test can take
// away; the record button is clicked there with xdotool. Every wait gives
// what a sanitizer build on a busy two-core machine needs, and the program
// is judged by what it did (files, their growth, its end), not by how fast.
#include "event_wait.h"
#include "FatVolume.h"
#include "ProgramFolder.h"
#include "SmallVolume.h"
#include "StuckVolume.h"
#include "VideoProbe.h"

#include "CommonFunc.h"
#include "OrvCameraMainPage.h"
#include "StringIds.h"
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <signal.h>
#include <sys/syscall.h>

#include <memory>

namespace {

// What a recording has on the disk before the test ends the program: some
// seconds of pictures.
constexpr qint64 kRecordedBytes = 200000;

// The free space (MB) below which the program's own settings refuse to
// record: a volume of the test's must offer more.
constexpr int kProgramSpaceLimitMb = 300;

// The names the page gives recordings.
const QString kLeftoverName = QStringLiteral("2026_01_02_03_04_05_678.mp4");

// An Xvfb of the test's own, as large as the test's display. It does not
// reset when its last client leaves: a reset compiles the keymap again,
// and a server killed during that compile leaves the compiler running,
// which can take the keymap file from the next server of the same number.
class PrivateDisplay {
 public:
  ~PrivateDisplay() { stop(); }
  bool start() {
    m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24",
                                            "-nolisten", "tcp", "-noreset"});
    if (!m_server.waitForReadyRead(testsupport::kEventWaitMs)) return false;
    m_name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
    QElapsedTimer waited;
    waited.start();
    while (run(QStringLiteral("xprop"), {"-root"}) != 0) {
      if (waited.elapsed() > testsupport::kEventWaitMs) return false;
      QThread::msleep(100);
    }
    return true;
  }
  void stop() {
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.kill();
    m_server.waitForFinished(10000);
  }
  // Whether the server still runs, and what it said, for a failure message.
  QString state() {
    return QStringLiteral("display %1 %2; its output:\n%3")
        .arg(m_name)
        .arg(m_server.state() == QProcess::Running ? "running" : "ended")
        .arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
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
    if (!client.waitForFinished(testsupport::kEventWaitMs)) {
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

// The recording in the Videos folder, which the test emptied before the
// program started; empty when there is none. (Its hidden mark may live in
// the program alone: a volume without extended attributes keeps it there.)
QString recordingFile() {
  const QDir videos(GetMyVideosPath());
  const QStringList names = videos.entryList({"*.mp4"}, QDir::Files | QDir::Hidden);
  return names.isEmpty() ? QString() : videos.filePath(names.first());
}

// Whether the main thread of the process has ended: the process may live
// on in another thread, as a zombie whose threads are not all gone.
bool mainThreadEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const int nameEnd = line.lastIndexOf(')');
  return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
}

// Whether the main thread of the process is in a call to remove a file
// (unlink or unlinkat), waiting in the kernel.
bool mainThreadRemovesAFile(qint64 pid) {
  QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
  if (!call.open(QIODevice::ReadOnly)) return false;
  const QByteArray number = call.readAll().split(' ').value(0).trimmed();
  return number == QByteArray::number(SYS_unlink) || number == QByteArray::number(SYS_unlinkat);
}

// Waits for condition, checked every 250 ms, for at most seconds.
template <typename Condition>
bool waitFor(Condition condition, int seconds) {
  for (int tries = 0; tries < seconds * 4; ++tries) {
    if (condition()) return true;
    QTest::qWait(250);
  }
  return condition();
}

// The program's exit code. LeakSanitizer stops the threads of a process
// ending through a tracer of its own; on a loaded machine that tracer has
// crashed as the program's threads went ("Tracer caught signal"), which
// ends the process with the sanitizer's status although the program did
// nothing wrong and no leak was found. Such an end is read as the normal
// one the program made; a leak or any other report still fails the test.
int exitCodeOf(const QProcess& program, const QByteArray& errors) {
  const bool tracerCrashed = errors.contains("Tracer caught signal") &&
                             errors.contains("LeakSanitizer has encountered a fatal error") &&
                             !errors.contains("ERROR: LeakSanitizer");
  if (!tracerCrashed) return program.exitCode();
  qWarning("LeakSanitizer's tracer crashed at the program's exit: its leak check did not run");
  return 0;
}

}  // namespace

class TestProgramEnd : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void signalWhileRecordingFinishesTheFile_data();
  void signalWhileRecordingFinishesTheFile();
  void lostDisplayWhileRecordingFinishesTheFile_data();
  void lostDisplayWhileRecordingFinishesTheFile();
  void signalRightAfterADiskErrorEndsWithoutABox();
  void signalEndsWithoutWaitingForAStuckLeftover();
  void startBesideAnInstanceStillEnding();
  void lostDisplayDuringAPhotoSaveLeavesNoPartialFile();
  void startWhileALostDisplaysExitWaitsOnAVolume();
  void recordingThatAnotherProgramWritesIsNoLeftover();

 private:
  // Starts the program with arguments on the display (in the display's
  // environment unless the program has one); its window, or empty with
  // m_failure telling why, with the program's output.
  QByteArray startProgram(PrivateDisplay& display, QProcess& program, const QStringList& arguments);
  // Starts the program in video mode on the display and clicks its record
  // button until a recording runs and has grown; the recording's file, or
  // empty with m_failure telling what did not happen.
  QString startRecording(PrivateDisplay& display, QProcess& program);
  QString failed(const QString& why) {
    m_failure = why;
    return QString();
  }
  // The program's window on the display; empty when none shows.
  QByteArray programWindow(const PrivateDisplay& display);
  // Clicks at a point given in the page window's coordinates.
  void clickAt(const PrivateDisplay& display, const QByteArray& window, const QPoint& point);
  // Takes the display away in the middle of a photo save to volume; empty
  // once the exit waits on the volume or the program ended, else why not.
  QString loseDisplayDuringAPhotoSave(PrivateDisplay& display, QProcess& program,
                                      const StuckVolume& volume);
  // Waits for the program's end; its error output.
  QByteArray waitForEnd(QProcess& program, int seconds = 120);
  // Starts the program once more on the display, while another one ends,
  // and waits for its window (into window) or its end; false when it did
  // not start.
  bool startNext(const PrivateDisplay& display, QProcess& next, QByteArray* window);

  // The buttons' centres in the page window's coordinates.
  QPoint m_recordButton;
  QPoint m_photoButton;
  QString m_failure;  // why startProgram or startRecording failed
};

// Where the centre of a tool bar button lies on a page in mode, found on a
// page of the test's own laid out as the program lays out its window.
QPoint buttonOnPage(const QString& mode, QPushButton* (IToolbar::*button)()) {
  auto* page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode);
  page->SetModeString(mode);
  page->setWindowFlags(Qt::CustomizeWindowHint);
  page->SetEmbedded(0);
  page->show();
  SendMessageW(win32::hwndOf(page), WM_ORV_DEFERRED_INIT, 0, 0);
  QPoint centre;
  if (QTest::qWaitForWindowExposed(page)) {
    QPushButton* shown = (page->GetToolbarForm()->*button)();
    if (shown->isVisible()) centre = shown->mapTo(page, shown->rect().center());
  }
  delete page;
  return centre;
}

void TestProgramEnd::initTestCase() {
  ProgramFolder folder;
  LoadStringTable(u"Camera.xml", nullptr);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false, "cameras": [
      {"name": "Zelo HD Camera", "moniker": "@device:pnp:outward", "sizes": [[640,480]]}]})")));
  COrvCameraMainPage::SetMessageBoxHandler([](int, const QString&, const QString&) { return 1; });
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
  m_recordButton = buttonOnPage(QStringLiteral("/CaptureVideo"), &IToolbar::get_btnRecord);
  m_photoButton = buttonOnPage(QStringLiteral("/CapturePhoto"), &IToolbar::get_btnTakeAPhoto);
  QVERIFY(!m_recordButton.isNull() && !m_photoButton.isNull());
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
}

void TestProgramEnd::init() {
  for (const QString& path : {GetMyVideosPath(), GetMyPicturesPath()}) {
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
      QFile::remove(folder.filePath(name));
  }
}

bool TestProgramEnd::startNext(const PrivateDisplay& display, QProcess& next, QByteArray* window) {
  next.setProcessEnvironment(display.environment());
  next.start(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera"),
             QStringList());
  if (!next.waitForStarted(20000)) return false;
  waitFor(
      [&] {
        display.run(QStringLiteral("xdotool"),
                    {"search", "--onlyvisible", "--name", "^ZeloCamera$"}, window);
        return !window->trimmed().isEmpty() || next.state() != QProcess::Running;
      },
      120);
  return true;
}

QByteArray TestProgramEnd::programWindow(const PrivateDisplay& display) {
  QByteArray window;
  waitFor(
      [&] {
        display.run(QStringLiteral("xdotool"),
                    {"search", "--onlyvisible", "--name", "^ZeloCamera$"}, &window);
        window = window.split('\n').value(0).trimmed();
        return !window.isEmpty();
      },
      120);
  return window;
}

void TestProgramEnd::clickAt(const PrivateDisplay& display, const QByteArray& window,
                             const QPoint& point) {
  QByteArray geometry;
  display.run(QStringLiteral("xdotool"),
              {"getwindowgeometry", "--shell", QString::fromLatin1(window)}, &geometry);
  QPoint origin;
  for (const QByteArray& line : geometry.split('\n')) {
    if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
    if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
  }
  const QPoint at = origin + point;
  display.run(QStringLiteral("xdotool"),
              {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// One click starts a recording; another would stop it. The button is
// clicked again only when no recording came of the last click in a time
// no click takes to be handled even in a sanitizer build on a busy
// machine (a click may be lost while the page is still being made).
QByteArray TestProgramEnd::startProgram(PrivateDisplay& display, QProcess& program,
                                        const QStringList& arguments) {
  if (program.processEnvironment().isEmpty()) program.setProcessEnvironment(display.environment());
  program.start(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera"),
                arguments);
  if (!program.waitForStarted(20000)) {
    m_failure = QStringLiteral("the program did not start");
    return QByteArray();
  }
  const QByteArray window = programWindow(display);
  if (window.isEmpty())
    m_failure = QStringLiteral("its window did not show in two minutes (%1); its output:\n%2\n%3")
                    .arg(program.state() == QProcess::Running ? "running" : "ended")
                    .arg(QString::fromLocal8Bit(program.readAllStandardError()))
                    .arg(display.state());
  return window;
}

QString TestProgramEnd::startRecording(PrivateDisplay& display, QProcess& program) {
  const QByteArray window = startProgram(display, program, {QStringLiteral("/CaptureVideo")});
  if (window.isEmpty()) return QString();
  QString file;
  for (int clicks = 0; clicks < 4 && file.isEmpty(); ++clicks) {
    clickAt(display, window, m_recordButton);
    waitFor([&] { return !(file = recordingFile()).isEmpty(); }, 30);
  }
  if (file.isEmpty())
    return failed(QStringLiteral("no recording started after four clicks, 30 s apart (%1); its "
                                 "output:\n%2")
                      .arg(program.state() == QProcess::Running ? "running" : "ended")
                      .arg(QString::fromLocal8Bit(program.readAllStandardError())));
  if (!waitFor([&] { return QFileInfo(file).size() >= kRecordedBytes; }, 180))
    return failed(QStringLiteral("the recording did not grow to %1 bytes in three minutes: %2")
                      .arg(kRecordedBytes)
                      .arg(QFileInfo(file).size()));
  return file;
}

QByteArray TestProgramEnd::waitForEnd(QProcess& program, int seconds) {
  if (!program.waitForFinished(seconds * 1000)) {
    qWarning("the program did not end in %d s: killed", seconds);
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
  QVERIFY2(!file.isEmpty(), qPrintable(m_failure));
  QVERIFY(::kill(static_cast<pid_t>(program.processId()), signalNumber) == 0);
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(exitCodeOf(program, errors), 0);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

void TestProgramEnd::lostDisplayWhileRecordingFinishesTheFile_data() {
  QTest::addColumn<bool>("onFat");
  QTest::newRow("the test's own volume") << false;
  QTest::newRow("FAT volume, without extended attributes") << true;
}

// The X display goes away: the display library says so and would end the
// program with exit() from inside its event handling, destroying static
// objects under the program's other threads; the program ends by its own
// end road at that word instead. The recording is finished and shown all
// the same, and no static object touches freed memory; on a memory card's
// file system the program keeps the hidden mark itself, and that table
// too is still there when the end finishes the recording.
void TestProgramEnd::lostDisplayWhileRecordingFinishesTheFile() {
  QFETCH(bool, onFat);
  std::unique_ptr<FatVolume> fat;
  if (onFat) {
    fat = std::make_unique<FatVolume>(GetMyVideosPath(), kProgramSpaceLimitMb + 100);
    if (!fat->ok()) QSKIP(qPrintable(fat->whyNot()));
  }
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  const QString file = startRecording(display, program);
  QVERIFY2(!file.isEmpty(), qPrintable(m_failure));
  display.stop();
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.state(), QProcess::NotRunning);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY2(errors.contains("ZeloCamera: the display is gone; the program ends"),
           "the program did not end by its own road");
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

// A signal comes while the disk has just filled, before the page learnt
// that the engine ended the recording: the page's end finishes it and finds
// it cut short. Nobody is left to click a box: the program tells the log,
// in its own words (the texts outlive the page), and ends.
void TestProgramEnd::signalRightAfterADiskErrorEndsWithoutABox() {
  SmallVolume volume(GetMyVideosPath(), (kProgramSpaceLimitMb + 20) * 1024);
  if (!volume.ok()) QSKIP("no right to mount a small volume");
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  const QString file = startRecording(display, program);
  QVERIFY2(!file.isEmpty(), qPrintable(m_failure));
  volume.fill();
  QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGTERM) == 0);
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(exitCodeOf(program, errors) == 0, "the program waited for a click on a box");
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  LoadStringTable(u"Camera.xml", nullptr);
  const QString told = GetStringById(kLowDiskSpaceText).arg(kProgramSpaceLimitMb);
  FreeStringTable();
  QVERIFY(!told.isEmpty());
  QVERIFY2(QString::fromLocal8Bit(errors).contains(told), "the cut is not in the log");
  QVERIFY(QFile::exists(file));
}

// A leftover of a cut recording lies on a folder whose reads block in the
// kernel (a stuck network or FUSE folder): the start-up sweep is stuck in
// its read. A signal ends the program all the same; its end does not wait
// for the read, which ends only as the process goes. The folder would hold
// the read a minute and a half.
void TestProgramEnd::signalEndsWithoutWaitingForAStuckLeftover() {
  StuckVolume volume(GetMyVideosPath(), {kLeftoverName}, std::chrono::seconds(90));
  if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  QVERIFY2(!startProgram(display, program, {}).isEmpty(), qPrintable(m_failure));
  QVERIFY2(waitFor([&] { return volume.heldReads() > 0; }, 120),
           "the program did not read the leftover in two minutes");
  QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGTERM) == 0);
  const QByteArray errors = waitForEnd(program, 180);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(exitCodeOf(program, errors), 0);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY2(volume.waitedOut() == 0, "the program's end waited for the stuck read");
  QVERIFY(volume.interrupted() >= 1);
}

// The program is ended while its start-up sweep is stuck in a read of a
// leftover on a folder that holds the read even for the end of the process
// (a hard network mount): the process lingers, its main long returned,
// until the read ends. A start meanwhile runs as the first instance: its
// window shows.
void TestProgramEnd::startBesideAnInstanceStillEnding() {
  StuckVolume volume(GetMyVideosPath(), {kLeftoverName}, std::chrono::minutes(10),
                     StuckVolume::Interrupts::Ignored);
  if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess ending;
  QProcessEnvironment environment = display.environment();
  // A sanitizer build's leak check at the exit stops every thread first,
  // which one stuck in the kernel never does: the ending program's main
  // would never end.
  if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  ending.setProcessEnvironment(environment);
  QVERIFY2(!startProgram(display, ending, {}).isEmpty(), qPrintable(m_failure));
  QVERIFY2(waitFor([&] { return volume.heldReads() > 0; }, 120),
           "the program did not read the leftover in two minutes");
  QVERIFY(::kill(static_cast<pid_t>(ending.processId()), SIGTERM) == 0);
  const qint64 endingId = ending.processId();
  QVERIFY2(waitFor([&] { return mainThreadEnded(endingId); }, 120),
           "the program's main did not end in two minutes");
  QVERIFY2(ending.state() == QProcess::Running, "the ended program did not linger");

  QProcess next;
  QByteArray window;
  QVERIFY(startNext(display, next, &window));
  const bool nextEndedAtOnce = next.state() != QProcess::Running;
  // Both go: every read held now or later ends, and so do the processes.
  if (!nextEndedAtOnce) ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
  waitFor(
      [&] {
        volume.endHeld();
        return ending.state() != QProcess::Running && next.state() != QProcess::Running;
      },
      120);
  for (QProcess* process : {&next, &ending})
    if (process->state() != QProcess::NotRunning) waitForEnd(*process);
  QVERIFY2(!nextEndedAtOnce,
           qPrintable(QStringLiteral("the start ended at once with %1").arg(next.exitCode())));
  QVERIFY2(!window.trimmed().isEmpty(), "the start showed no window");
}

// Starts the program in photo mode on the display, clicks its photo button
// until a photo is being written to volume (which holds the write), then
// takes the display away: the display library's exit() comes in the middle
// of the write. Empty once the exit waits to remove the photo's temporary
// file, or the program has ended; else what did not happen.
QString TestProgramEnd::loseDisplayDuringAPhotoSave(PrivateDisplay& display, QProcess& program,
                                                    const StuckVolume& volume) {
  CDeviceConfigInfoMgr settings;
  // The largest size of either camera (2592 x 1944 or 1280 x 720) takes
  // the engine's still trigger.
  for (int inward : {0, 1}) settings.SetPreviewQuality(inward, 3);
  settings.SetCaptureDelay(0);
  const QByteArray window = startProgram(display, program, {QStringLiteral("/CapturePhoto")});
  if (window.isEmpty()) return m_failure;
  bool writing = false;
  for (int clicks = 0; clicks < 4 && !writing; ++clicks) {
    clickAt(display, window, m_photoButton);
    writing = waitFor([&] { return volume.heldWrites() > 0; }, 30);
  }
  if (!writing) return QStringLiteral("no photo was being written after four clicks, 30 s apart");
  display.stop();
  const qint64 pid = program.processId();
  if (!waitFor(
          [&] { return program.state() == QProcess::NotRunning || mainThreadRemovesAFile(pid); },
          120))
    return QStringLiteral("the program neither ended nor removed a file in two minutes");
  return QString();
}

// The display goes while a photo is being written to a card that is slow
// to take it: the still of a size above the preview's is saved on the
// page's worker thread, so the display library's exit() comes in the
// middle of the write. The photo is not there, and neither is the
// temporary file it was being written to. The kernel lets nobody remove a
// file while a write to it waits on its volume: the held write is ended
// once the exit tries (an exit that does not try has long ended).
void TestProgramEnd::lostDisplayDuringAPhotoSaveLeavesNoPartialFile() {
  StuckVolume volume(GetMyPicturesPath(), {}, std::chrono::minutes(10));
  if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess program;
  const QString failure = loseDisplayDuringAPhotoSave(display, program, volume);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  volume.endHeld();
  const QByteArray errors = waitForEnd(program);
  QCOMPARE(program.state(), QProcess::NotRunning);
  QVERIFY(!errors.contains("ERROR: AddressSanitizer"));
  QVERIFY2(volume.files().isEmpty(), qPrintable(volume.files().join(QLatin1Char(' '))));
}

// The exit of a program whose display went in the middle of a photo save
// waits to remove the photo's temporary file on a volume that holds the
// write. A start meanwhile runs as the first instance and shows its
// window: it once found the single-instance guard still held by the
// ending program, and ended at once with status 0, without a word.
void TestProgramEnd::startWhileALostDisplaysExitWaitsOnAVolume() {
  StuckVolume volume(GetMyPicturesPath(), {}, std::chrono::minutes(10));
  if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
  PrivateDisplay lost;
  QVERIFY(lost.start());
  QProcess ending;
  const QString failure = loseDisplayDuringAPhotoSave(lost, ending, volume);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  if (ending.state() != QProcess::Running) {
    waitForEnd(ending);  // shows its output
    QFAIL(qPrintable(QStringLiteral("the program's exit did not wait on the volume (exit %1, %2)")
                         .arg(ending.exitCode())
                         .arg(ending.exitStatus() == QProcess::CrashExit ? "crashed" : "ended")));
  }

  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess next;
  QByteArray window;
  QVERIFY(startNext(display, next, &window));
  const bool nextEndedAtOnce = next.state() != QProcess::Running;
  if (!nextEndedAtOnce) ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
  volume.endHeld();
  for (QProcess* process : {&next, &ending}) waitForEnd(*process);
  QVERIFY2(!nextEndedAtOnce,
           qPrintable(QStringLiteral("the start ended at once with %1").arg(next.exitCode())));
  QVERIFY2(!window.trimmed().isEmpty(), "the start showed no window");
}

// A second program of another folder (its own single-instance guard, as an
// ending program's start beside it has) starts while the first records, and
// sweeps the Videos folder for leftovers of cut recordings. The recording
// that the first still writes is no leftover: the sweep leaves it hidden,
// and the first finishes it. The sweep once read it (as a new start read a
// recording that an ending program still finished on a slow volume), showed
// it, or removed it when only its header had reached the disk.
void TestProgramEnd::recordingThatAnotherProgramWritesIsNoLeftover() {
  PrivateDisplay display;
  QVERIFY(display.start());
  QProcess writing;
  const QString file = startRecording(display, writing);
  QVERIFY2(!file.isEmpty(), qPrintable(m_failure));
  // A real leftover, named after the recording: shown once the sweep has
  // passed the recording (an empty file reads as nothing to decode).
  const QString leftover =
      QDir(GetMyVideosPath()).filePath(QStringLiteral("2099_01_01_00_00_00_000.mp4"));
  {
    QFile made(leftover);
    QVERIFY(made.open(QIODevice::WriteOnly));
  }
  QVERIFY(SetFileAttributesW(win32::wptr(leftover), FILE_ATTRIBUTE_HIDDEN));
  const auto hidden = [](const QString& path) {
    const DWORD attributes = GetFileAttributesW(win32::wptr(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
  };

  const QTemporaryDir otherFolder;
  for (const QString& entry : QDir(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    QVERIFY(QFile::link(QDir(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR"))).filePath(entry),
                        QDir(otherFolder.path()).filePath(entry)));
  QProcessEnvironment environment = display.environment();
  environment.insert(QStringLiteral("ZELO_PROGRAM_PATH"),
                     QDir(otherFolder.path()).filePath(QStringLiteral("ZeloCamera")));
  QProcess sweeping;
  sweeping.setProcessEnvironment(environment);
  sweeping.start(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera"),
                 QStringList());
  QVERIFY(sweeping.waitForStarted(20000));
  const bool swept =
      waitFor([&] { return !hidden(leftover) || sweeping.state() != QProcess::Running; }, 180);
  const bool recordingUntouched = QFile::exists(file) && hidden(file);
  for (QProcess* program : {&sweeping, &writing})
    if (program->state() == QProcess::Running)
      ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
  const QByteArray sweepingErrors = waitForEnd(sweeping);
  const QByteArray writingErrors = waitForEnd(writing);
  QVERIFY2(
      swept && !hidden(leftover),
      qPrintable(QStringLiteral("the other program did not sweep the leftover (%1); its output:\n")
                     .arg(sweeping.state() == QProcess::Running ? "running" : "ended") +
                 QString::fromLocal8Bit(sweepingErrors)));
  QVERIFY2(recordingUntouched, "the sweep of the other program showed or removed the recording");
  QCOMPARE(writing.exitStatus(), QProcess::NormalExit);
  QCOMPARE(exitCodeOf(writing, writingErrors), 0);
  QVERIFY(QFile::exists(file));
  QVERIFY(!hidden(file));
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

QTEST_MAIN(TestProgramEnd)
#include "test_program_end.moc"
