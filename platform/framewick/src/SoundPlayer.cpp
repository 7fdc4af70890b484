/*
 * Plays sound files one after another on a single worker thread. play queues a path, and the
 * thread started by the first play takes paths in order and copies each file's best audio stream,
 * packet by packet, to a PulseAudio output device, or to ALSA when PulseAudio is not available.
 * The mutex guards the queue and the quit flag; the destructor sets quit and joins the thread.
 */
#include "SoundPlayer.h"

#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace framewick {

namespace {

bool copyPackets(AVFormatContext* in, int audioStream, AVFormatContext* out) {
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  // Stops at the end of the input or at the first failed write; packets of other streams are
  // skipped.
  while (ok && av_read_frame(in, packet) >= 0) {
    if (packet->stream_index == audioStream) {
      // The output has only one stream, so each copied packet is renumbered to 0.
      packet->stream_index = 0;
      ok = av_write_frame(out, packet) >= 0;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return ok;
}

void playFile(const QString& path) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return;
  // This is -1 when the stream info or an audio stream cannot be found, and then nothing is
  // played.
  const int audio = avformat_find_stream_info(in, nullptr) >= 0
                        ? av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                        : -1;
  AVFormatContext* out = nullptr;
  const AVOutputFormat* device = av_guess_format("pulse", nullptr, nullptr);
  if (!device) device = av_guess_format("alsa", nullptr, nullptr);
  if (audio >= 0 && device &&
      avformat_alloc_output_context2(&out, device, nullptr, "default") >= 0) {
    AVStream* stream = avformat_new_stream(out, nullptr);
    if (stream && avcodec_parameters_copy(stream->codecpar, in->streams[audio]->codecpar) >= 0 &&
        avformat_write_header(out, nullptr) >= 0) {
      copyPackets(in, audio, out);
      av_write_trailer(out);
    }
    avformat_free_context(out);
  }
  avformat_close_input(&in);
}

}  // namespace

struct SoundPlayer::Private {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<QString> queue;  // guarded by mutex
  bool quit = false;          // guarded by mutex
  std::thread thread;

  void run() {
    avdevice_register_all();
    for (;;) {
      QString path;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return quit || !queue.empty(); });
        // Quit wins over queued paths, so sounds that have not started yet are never played.
        if (quit) return;
        path = queue.front();
        queue.pop_front();
      }
      playFile(path);
    }
  }
};

SoundPlayer& SoundPlayer::instance() {
  static SoundPlayer player;
  return player;
}

SoundPlayer::SoundPlayer() : d(new Private) {}

SoundPlayer::~SoundPlayer() {
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->quit = true;
  }
  d->wake.notify_all();
  if (d->thread.joinable()) d->thread.join();
  delete d;
}

// True when an ALSA device directory exists, or a PulseAudio socket exists in the runtime
// directory.
bool SoundPlayer::systemAudioPresent() {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  return QFileInfo::exists(QStringLiteral("/dev/snd")) ||
         (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")));
}

bool SoundPlayer::play(const QString& path) {
  if (!systemAudioPresent()) return false;
  std::lock_guard<std::mutex> lock(d->mutex);
  // The thread starts on the first call and under the lock, so concurrent first calls start it
  // only once.
  if (!d->thread.joinable()) d->thread = std::thread([this] { d->run(); });
  d->queue.push_back(path);
  d->wake.notify_one();
  return true;
}

}  // namespace framewick
