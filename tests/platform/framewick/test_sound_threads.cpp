// A recording with sound as the engine runs one: the synthetic microphone
// on its capture thread, frames from a stream thread, the recorder's own
// thread, stopped in the engine's order or ended by an unplugged
// microphone. Built with ThreadSanitizer.
#include "AudioSource.h"
#include "Patience.h"
#include "Recorder.h"
#include "SyntheticMicrophone.h"
#include "framewick/Framewick.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace framewick;

#if defined(__SANITIZE_THREAD__)
// The test library's watchdog thread synchronises inside Qt, which is not
// built with the sanitizer; only the recorder's own threads are judged.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt5Core.so.5\ncalled_from_lib:libQt5Test.so.5\n";
}
#endif

namespace {

// Pushes frames at 30 per second until told to stop.
class FrameThread {
 public:
  explicit FrameThread(std::shared_ptr<Recorder> recorder)
    : m_thread([this, recorder] {
        for (int64_t i = 0; !m_stop; ++i) {
          auto frame = std::make_shared<Frame>();
          frame->resize(64, 48);
          frame->timestampUs = steadyNowUs();
          frame->index = i;
          recorder->push(frame);
          std::this_thread::sleep_for(std::chrono::microseconds(33333));
        }
      }) {}
  ~FrameThread() {
    m_stop = true;
    m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

std::shared_ptr<Recorder> startRecorder(const QString& path) {
  Recorder::Settings settings;
  settings.path = path;
  settings.recordType = RecordMp4;
  settings.size = QSize(64, 48);
  settings.withAudio = true;
  return Recorder::start(settings);
}

}  // namespace

class TestSoundThreads : public QObject {
  Q_OBJECT

 private slots:
  void stopsInTheEnginesOrder();
  void unpluggedMicrophoneEndsRecording();
};

void TestSoundThreads::stopsInTheEnginesOrder() {
  QTemporaryDir dir;
  const std::shared_ptr<Recorder> recorder = startRecorder(dir.filePath("a.mp4"));
  QVERIFY(recorder);
  auto capture = std::make_unique<AudioCapture>(std::make_unique<SyntheticMicrophone>(), recorder);
  QVERIFY(capture->start(AudioFormat()));
  {
    FrameThread frames(recorder);
    // Pictures and sound together for a while, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->framesWritten() > 10, kPatienceMs);
    capture.reset();  // the microphone first, then the pictures
  }
  QCOMPARE(recorder->finish(), int(StatusOk));
}

void TestSoundThreads::unpluggedMicrophoneEndsRecording() {
  QTemporaryDir dir;
  const QString path = dir.filePath("b.mp4");
  const std::shared_ptr<Recorder> recorder = startRecorder(path);
  QVERIFY(recorder);
  std::atomic<bool> gone{false};
  AudioCapture capture(std::make_unique<SyntheticMicrophone>([&gone] { return gone.load(); }),
                       recorder);
  QVERIFY(capture.start(AudioFormat()));
  FrameThread frames(recorder);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  gone = true;
  QTRY_VERIFY_WITH_TIMEOUT(recorder->failed(), kPatienceMs);
  QCOMPARE(recorder->finish(), int(StatusRecordFailed));
  QVERIFY(QFileInfo(path).size() > 0);  // kept
}

QTEST_MAIN(TestSoundThreads)
#include "test_sound_threads.moc"
