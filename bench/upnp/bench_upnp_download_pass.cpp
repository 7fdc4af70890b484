// The downloader's pass over a browsed media list of 10,000 and of 40,000
// items: the worker takes each item not done and hands it back done, as it
// does after every download, while the GUI thread takes the list's lock
// again and again, as views and hosts do. The items are music items, which
// the worker hands back without any transfer, so the pass is the list's
// own work: finding the next item not done and the stored item to update.
// Measured per round: the CPU time of the pass (the worker thread's), its
// wall time, and the longest wait of the GUI thread for the
// list's lock. Sizes alternate round by round; min and median of kRounds
// (or of the rounds the first argument asks for, at least kMinRounds).
// Goal: CPU time per item at 40,000 within kLinearLimit times that at
// 10,000 (the verdict is taken on the minima, which the machine's load
// moves least). The longest lock wait is printed beside it: on a loaded
// machine it is set by the worker being preempted while it holds the lock
// (a scheduler tick or two), the more often the longer the pass runs; a
// search of the list under the lock shows as far more.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OrvUPnPFiles.h"
#include "UPnPFileEvent.h"

namespace {

const int kRounds = 7;
const int kMinRounds = 5;
const int kSmall = 10000;
const int kLarge = 40000;
const double kLinearLimit = 1.5;
const int kProbePauseUs = 200;

double cpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Pass {
  double cpuMs = 0;
  double wallMs = 0;
  double longestWaitMs = 0;
};

// count music items, as one browsed chunk.
UPnPFileEvent* itemsEvent(int count) {
  auto* event = new UPnPFileEvent(nullptr, count, nullptr, 0, 0, nullptr, MEDIA_ITEM_MUSIC);
  for (int i = 0; i < count; ++i) {
    auto* info = new UPnPFileInfo();
    info->id = QStringLiteral("64$2$%1").arg(i);
    info->title = QStringLiteral("Track %1").arg(i, 6, 10, QLatin1Char('0'));
    info->url = QStringLiteral("http://127.0.0.1:8200/MediaItems/%1.mp3").arg(i);
    info->mediaClass = MEDIA_ITEM_MUSIC;
    event->m_files.append(info);
  }
  return event;
}

Pass runPass(int count) {
  OrvUPnPFiles list(nullptr, MEDIA_ITEM_MUSIC);
  // The worker's CPU clock and its reading, taken as it hands back its
  // first item (whose own cost is left out).
  std::atomic_int handed{0};
  clockid_t worker{};
  double workerStartMs = 0;
  QObject::connect(
      &list, &OrvUPnPFiles::photoFileUpdated, &list,
      [&] {
        if (handed.load() == 0) {
          pthread_getcpuclockid(pthread_self(), &worker);
          workerStartMs = cpuMs(worker);
        }
        ++handed;
      },
      Qt::DirectConnection);
  UPnPFileEvent* event = itemsEvent(count);
  Pass pass;
  QElapsedTimer wall;
  wall.start();
  // Lists the items and wakes the worker.
  QCoreApplication::sendEvent(&list, event);
  delete event;
  QElapsedTimer wait;
  while (handed.load() < count) {
    wait.start();
    list.lockBuffer();
    const double waitedMs = wait.nsecsElapsed() / 1e6;
    list.unlockBuffer();
    pass.longestWaitMs = std::max(pass.longestWaitMs, waitedMs);
    QThread::usleep(kProbePauseUs);
  }
  pass.wallMs = wall.nsecsElapsed() / 1e6;
  pass.cpuMs = cpuMs(worker) - workerStartMs;
  return pass;
}

double minOf(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Rounds {
  std::vector<double> cpuMs, wallMs, waitMs;
  void add(const Pass& pass) {
    cpuMs.push_back(pass.cpuMs);
    wallMs.push_back(pass.wallMs);
    waitMs.push_back(pass.longestWaitMs);
  }
};

void printRow(int count, const Rounds& rounds) {
  std::printf(
      "%6d items: pass CPU min %8.1f ms median %8.1f ms (%.2f us/item) | wall min %8.1f ms "
      "median %8.1f ms | longest GUI wait min %7.3f ms median %7.3f ms\n",
      count, minOf(rounds.cpuMs), medianOf(rounds.cpuMs), 1e3 * medianOf(rounds.cpuMs) / count,
      minOf(rounds.wallMs), medianOf(rounds.wallMs), minOf(rounds.waitMs), medianOf(rounds.waitMs));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(kMinRounds, std::atoi(argv[1])) : kRounds;
  runPass(1000);  // first-use costs outside the clock
  Rounds small, large;
  for (int round = 0; round < rounds; ++round) {
    small.add(runPass(kSmall));
    large.add(runPass(kLarge));
  }
  printRow(kSmall, small);
  printRow(kLarge, large);
  const double cpuGrowth = (minOf(large.cpuMs) / kLarge) / (minOf(small.cpuMs) / kSmall);
  const double medianGrowth = (medianOf(large.cpuMs) / kLarge) / (medianOf(small.cpuMs) / kSmall);
  const bool linear = cpuGrowth <= kLinearLimit;
  std::printf(
      "CPU per item at %d relative to %d: min %.2f, median %.2f (limit %.1f on the "
      "min): %s\n",
      kLarge, kSmall, cpuGrowth, medianGrowth, kLinearLimit, linear ? "linear" : "NOT linear");
  std::printf("longest GUI wait at %d relative to %d: min %.2f, median %.2f\n", kLarge, kSmall,
              minOf(large.waitMs) / minOf(small.waitMs),
              medianOf(large.waitMs) / medianOf(small.waitMs));
  return linear ? 0 : 1;
}
