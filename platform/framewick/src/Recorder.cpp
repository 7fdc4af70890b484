#include "Recorder.h"

#include "framewick/Framewick.h"

#include "AudioTrack.h"
#include "ProgramStreamEnd.h"

#include "YuvResample.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <atomic>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace framewick {

namespace {

constexpr size_t kQueueLimit = 24;        // frames; under a second of video
constexpr size_t kAudioQueueLimit = 250;  // chunks; seconds of sound

int defaultBitrate(QSize size) {
  return size.width() * size.height() >= 1280 * 720 ? 3000000 : 1536000;
}

// The first of a format's encoders that this FFmpeg build has, else the
// last one listed (whose absence then fails the recording).
const char* chooseEncoder(const char* const (&names)[2]) {
  if (!names[1] || avcodec_find_encoder_by_name(names[0])) return names[0];
  return names[1];
}

}  // namespace

struct Recorder::Private {
  Settings settings;
  AVFormatContext* output = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  bool headerWritten = false;
  // The file's size where its last complete unit (fragment, pack, packet)
  // ends: what is kept when a write fails part-way.
  int64_t completeBytes = 0;
  // A program stream's packs end anywhere in a picture: where each picture
  // ends in its video stream (under a megabyte an hour), to end a
  // file cut short with a whole picture.
  bool programStream = false;
  std::vector<int64_t> pictureEnds;
  int64_t videoBytes = 0;
  std::unique_ptr<AudioTrack> audio;  // with a microphone

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<FramePtr> queue;         // guarded by mutex
  std::deque<AudioChunk> audioQueue;  // guarded by mutex
  bool stopping = false;              // guarded by mutex
  bool microphoneGone = false;        // guarded by mutex
  std::thread thread;

  std::atomic<bool> failed{false};
  bool completed = false;  // recorder thread while it runs, then finish()
  std::atomic<int64_t> written{0};
  std::atomic<int64_t> dropped{0};
  int64_t firstUs = -1;              // recorder thread only
  std::atomic<int64_t> lastPts{-1};  // written by the recorder thread only
  bool lastMoved = false;            // recorder thread only

  bool open();
  bool openEncoder(const char* codecName);
  void run();
  bool encodeAudio(std::deque<AudioChunk>& chunks);
  bool encode(const Frame* frame);  // null flushes
  bool endStreams();
  bool writePacket(AVPacket* packet);
  bool reachedDisk();
  bool flushMuxer();
  bool fillPicture(const Frame& frame);
  void complete(bool ok, bool microphoneLost = false);
  void cutToLastCompleteUnit();
  void close();
};

Recorder::Recorder() : d(std::make_unique<Private>()) {}

Recorder::~Recorder() {
  if (d->thread.joinable()) finish();
  d->close();
}

const RecordFormat& Recorder::formatFor(const QString& path, int recordType) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  const RecordFormat* bySuffix = recordFormatOfSuffix(suffix.constData());
  return bySuffix ? *bySuffix : recordFormatOfType(recordType);
}

std::shared_ptr<Recorder> Recorder::start(const Settings& settings) {
  if (settings.path.isEmpty() || settings.size.isEmpty()) return nullptr;
  // The encoders report every file at the information level; keep the
  // program's output to warnings unless someone asked for more.
  if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_WARNING);
  std::shared_ptr<Recorder> recorder(new Recorder);
  recorder->d->settings = settings;
  if (!recorder->d->open()) {
    recorder->d->close();
    // A file that was created but never got its header is of no use.
    if (QFileInfo(settings.path).isFile()) QFile::remove(settings.path);
    return nullptr;
  }
  Private* d = recorder->d.get();
  d->thread = std::thread([d] { d->run(); });
  return recorder;
}

bool Recorder::Private::openEncoder(const char* codecName) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (!codec) return false;
  encoder = avcodec_alloc_context3(codec);
  if (!encoder) return false;
  encoder->width = settings.size.width();
  encoder->height = settings.size.height();
  encoder->time_base = AVRational{1, FrameStream::kFramesPerSecond};
  encoder->framerate = AVRational{FrameStream::kFramesPerSecond, 1};
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->bit_rate = settings.bitrate > 0 ? settings.bitrate : defaultBitrate(settings.size);
  encoder->gop_size = FrameStream::kFramesPerSecond;
  encoder->max_b_frames = 0;
  // Program streams carry the decoder buffer size (the largest of main
  // level); the encoder wants a peak rate with it.
  if (std::strcmp(codecName, "mpeg2video") == 0) {
    encoder->rc_buffer_size = 1835008;
    encoder->rc_max_rate = encoder->bit_rate * 2;
  }
  if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (std::strcmp(codecName, "libx264") == 0) av_dict_set(&options, "preset", "veryfast", 0);
  const int opened = avcodec_open2(encoder, codec, &options);
  av_dict_free(&options);
  return opened >= 0;
}

bool Recorder::Private::open() {
  const RecordFormat& format = formatFor(settings.path, settings.recordType);
  const QByteArray path = QFile::encodeName(settings.path);
  if (avformat_alloc_output_context2(&output, nullptr, format.container, path.constData()) < 0)
    return false;
  programStream = std::strcmp(format.container, "vob") == 0;
  if (!openEncoder(chooseEncoder(format.videoCodecs))) return false;
  stream = avformat_new_stream(output, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return false;
  stream->time_base = encoder->time_base;
  // The encoder's stream-level side data (buffer sizes) goes with the stream.
  for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
    const AVPacketSideData& side = encoder->coded_side_data[i];
    uint8_t* copy = av_stream_new_side_data(stream, side.type, side.size);
    if (copy) std::memcpy(copy, side.data, side.size);
  }
  if (settings.withAudio) {
    audio = std::make_unique<AudioTrack>();
    if (!audio->open(output, chooseEncoder(format.audioCodecs), settings.audio)) return false;
  }
  if (avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE) < 0) return false;
  // Each packet leaves the program's buffer once written, so that a crash or
  // a kill loses only what the encoders still hold.
  output->flags |= AVFMT_FLAG_FLUSH_PACKETS;
  AVDictionary* options = nullptr;
  if (std::strcmp(format.container, "mp4") == 0) {
    // An index written only at the end would leave nothing playable after a
    // crash: fragments of a second each (a keyframe starts every one), each
    // readable once it is on the disk.
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  }
  const int header = avformat_write_header(output, &options);
  av_dict_free(&options);
  if (header < 0 || !reachedDisk()) return false;
  headerWritten = true;
  picture = av_frame_alloc();
  packet = av_packet_alloc();
  if (!picture || !packet) return false;
  picture->format = encoder->pix_fmt;
  picture->width = encoder->width;
  picture->height = encoder->height;
  return av_frame_get_buffer(picture, 0) >= 0;
}

void Recorder::push(const FramePtr& frame) {
  if (d->failed) return;
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->stopping || d->microphoneGone) return;  // the recording ends at the loss
    if (d->queue.size() >= kQueueLimit) {
      ++d->dropped;
      return;
    }
    d->queue.push_back(frame);
  }
  d->wake.notify_one();
}

void Recorder::Private::run() {
  for (;;) {
    FramePtr frame;
    std::deque<AudioChunk> chunks;
    bool gone;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [this] {
        return stopping || microphoneGone || !queue.empty() ||
               (firstUs >= 0 && !audioQueue.empty());
      });
      const bool audioWaiting = firstUs >= 0 && !audioQueue.empty();
      const bool lossPending = microphoneGone && !completed;  // even when a stop came too
      if (queue.empty() && !audioWaiting && !lossPending && (stopping || completed)) break;
      if (!queue.empty()) {
        frame = std::move(queue.front());
        queue.pop_front();
      }
      // The frames queued before the microphone went away go in first.
      gone = microphoneGone && queue.empty();
      // Sound waits for the first picture, which starts the timeline.
      if (firstUs >= 0 || frame) chunks.swap(audioQueue);
    }
    if (completed) continue;  // failed earlier: drain so the stream gets its frames back
    bool ok = !frame || encode(frame.get());
    ok = ok && encodeAudio(chunks);
    if (!ok) {
      complete(false);
    } else if (gone) {
      // The recording so far stays a playable file, reported as failed.
      failed = true;
      complete(endStreams(), true);
    }
  }
  if (!completed) complete(endStreams());
}

bool Recorder::Private::encodeAudio(std::deque<AudioChunk>& chunks) {
  if (!audio || firstUs < 0) return true;
  const int64_t picturesUs = (lastPts + 1) * 1000000 / FrameStream::kFramesPerSecond;
  for (const AudioChunk& chunk : chunks) {
    if (!audio->add(chunk, firstUs, picturesUs, [this](AVPacket* p) { return writePacket(p); }))
      return false;
  }
  return true;
}

// Flushes the picture encoder, then makes the sound as long as the pictures.
bool Recorder::Private::endStreams() {
  if (!encode(nullptr)) return false;
  if (!audio) return true;
  const int64_t durationUs = (lastPts + 1) * 1000000 / FrameStream::kFramesPerSecond;
  return audio->finish(durationUs, [this](AVPacket* p) { return writePacket(p); });
}

bool Recorder::Private::writePacket(AVPacket* p) {
  return av_interleaved_write_frame(output, p) >= 0 && reachedDisk();
}

// Hands what the muxer gave the file to the disk. Between packets the
// muxers have written only whole units (an mp4 fragment is written at
// once, when the next one starts), so the size reached is where a file
// cut short by a later write still plays.
bool Recorder::Private::reachedDisk() {
  avio_flush(output->pb);
  if (output->pb->error < 0) return false;
  completeBytes = avio_tell(output->pb);
  return true;
}

// Writes the packets waiting to be interleaved and the open fragment, each
// as a whole unit on the disk before the trailer adds its index.
bool Recorder::Private::flushMuxer() {
  if (av_interleaved_write_frame(output, nullptr) < 0 || !reachedDisk()) return false;
  return av_write_frame(output, nullptr) >= 0 && reachedDisk();
}

// Ends the file: trailer and close, as far as the disk takes them.
void Recorder::Private::complete(bool ok, bool microphoneLost) {
  completed = true;
  bool writeFailed = false;
  if (headerWritten) {
    ok = flushMuxer() && ok;
    ok = av_write_trailer(output) >= 0 && ok;
    headerWritten = false;
  }
  if (output && output->pb) {
    avio_flush(output->pb);
    writeFailed = output->pb->error < 0;
    writeFailed = avio_closep(&output->pb) < 0 || writeFailed;
    ok = !writeFailed && ok;
  }
  if (writeFailed) cutToLastCompleteUnit();
  if (microphoneLost && ok) {
    qWarning("Framewick: the microphone of %s went away", qPrintable(settings.path));
  } else if (!ok) {
    // What reached the disk up to its last complete unit stays and plays.
    failed = true;
    qWarning("Framewick: recording into %s failed; what was written is kept",
             qPrintable(settings.path));
  }
}

// A write the disk took only in part (it filled in the middle of an mp4
// fragment's header, say) leaves bytes no player can read past: the file
// goes back to the end of its last complete unit, and a program stream's
// pictures end with the last whole one.
void Recorder::Private::cutToLastCompleteUnit() {
  QFile file(settings.path);
  if (!QFileInfo(file).isFile()) return;
  const bool cut = file.size() <= completeBytes || file.resize(completeBytes);
  if (!cut || (programStream && !endProgramStreamAtPicture(settings.path, pictureEnds)))
    qWarning("Framewick: %s keeps an incomplete end", qPrintable(settings.path));
}

// The camera's YUY2 into the encoder's picture: 4:2:0 with the filters'
// own kernel (same size, no scaling), any other format through libswscale.
bool Recorder::Private::fillPicture(const Frame& frame) {
  if (encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
    const nim::Planes420<uint8_t> planes{
        picture->data[0],     picture->data[1], picture->data[2], picture->linesize[0],
        picture->linesize[1], frame.width / 2,  frame.height / 2};
    nim::Packed422ToPlanar420(frame.data.data(), frame.stride(), nim::kYuy2Order, planes,
                              frame.width, frame.height);
    return true;
  }
  scaler = sws_getCachedContext(scaler, frame.width, frame.height, AV_PIX_FMT_YUYV422,
                                encoder->width, encoder->height, encoder->pix_fmt,
                                SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  const uint8_t* src[1] = {frame.data.data()};
  const int srcStride[1] = {frame.stride()};
  sws_scale(scaler, src, srcStride, 0, frame.height, picture->data, picture->linesize);
  return true;
}

bool Recorder::Private::encode(const Frame* frame) {
  if (frame) {
    if (frame->width != encoder->width || frame->height != encoder->height) {
      ++dropped;
      return true;
    }
    if (firstUs < 0) firstUs = frame->timestampUs;
    // Real times on the 1/30 s grid, where the sound is placed too. A frame
    // woken a little late or early whose slot is taken moves to the next
    // slot when it is later than the last frame, unless the last frame was
    // moved already: frames that all come a little early for the grid (its
    // first frame was late) would each move, and every picture would stay
    // up to a slot behind its sound. Otherwise it is a repeat and skipped.
    const double slot = (frame->timestampUs - firstUs) * FrameStream::kFramesPerSecond / 1e6;
    int64_t pts = std::llround(slot);
    const bool moved = pts <= lastPts;
    if (moved) {
      if (slot <= static_cast<double>(lastPts) || lastMoved) {
        ++dropped;  // a picture the file never shows
        lastMoved = false;
        return true;
      }
      pts = lastPts + 1;
    }
    lastMoved = moved;
    lastPts = pts;
    if (av_frame_make_writable(picture) < 0) return false;
    if (!fillPicture(*frame)) return false;
    picture->pts = pts;
  }
  if (avcodec_send_frame(encoder, frame ? picture : nullptr) < 0) return false;
  if (frame) ++written;
  // A picture is given its own slot: the containers time the others by the
  // picture after them, but the last one's length is its own, and a muxer
  // left to guess it stretches the file by the gap before that picture.
  const int64_t slot = av_rescale_q(1, encoder->time_base, stream->time_base);
  return writeEncoded(encoder, stream, packet, [this, slot](AVPacket* p) {
    p->duration = slot;
    if (programStream) pictureEnds.push_back(videoBytes += p->size);
    return writePacket(p);
  });
}

void Recorder::pushAudio(AudioChunk chunk) {
  if (d->failed) return;
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->stopping || d->audioQueue.size() >= kAudioQueueLimit) return;
    d->audioQueue.push_back(std::move(chunk));
  }
  d->wake.notify_one();
}

void Recorder::audioLost() {
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->microphoneGone = true;
  }
  d->wake.notify_one();
}

int Recorder::finish() {
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stopping = true;
  }
  d->wake.notify_all();
  if (d->thread.joinable()) d->thread.join();
  if (!d->completed) d->complete(false);  // the thread never ran
  d->queue.clear();                       // frames pushed while the thread was ending
  d->close();
  return d->failed ? StatusRecordFailed : StatusOk;
}

void Recorder::Private::close() {
  sws_freeContext(scaler);
  scaler = nullptr;
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&encoder);
  audio.reset();
  if (output) {
    if (output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
    output = nullptr;
  }
}

bool Recorder::failed() const { return d->failed; }
int64_t Recorder::framesWritten() const { return d->written; }
int64_t Recorder::framesDropped() const { return d->dropped; }
int64_t Recorder::picturesUs() const {
  return (d->lastPts + 1) * 1000000 / FrameStream::kFramesPerSecond;
}

}  // namespace framewick
