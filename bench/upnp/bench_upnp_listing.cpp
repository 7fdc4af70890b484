// Lists one browsed container of 5,000, 10,000, 20,000 and 40,000 photos
// into the browsed media list: the work on the list's thread (the posted
// item events delivered), and apart from it the conversion that the agent's
// thread does; then the same with a view sorted by title following the
// list, read once at the end. Each under the C locale and under a collating
// one (de_DE.UTF-8), where titles are compared by the collator.
// Titles come in a shuffled order, as servers give them, of mixed length
// (3 to 60 characters) and script (Latin with accents, Greek, Cyrillic,
// Japanese). Each round runs in a fresh process, sizes and locales
// alternating: in one process the largest size alone would grow the heap
// (and pay for its fresh pages) while the smaller ones reuse what it left.
// Before its timed listings a process lists a small container once, so
// that first-use costs fall outside the clock. Then it lists the container
// twice: on a fresh heap (its pages faulted in, as for a first browse) and
// again with the first list's memory kept in the heap (a heap already
// grown), so a growth hidden by page faults still shows.
// The listing thread's CPU time is measured beside the wall time: the
// verdict is taken on CPU time, which machine load does not change much.
// Prints for each min and median per size, the CPU cost per item relative
// to 5,000 items, page faults per item and whether the growth is linear:
// per-item CPU cost (median) at every size within kLinearLimit times that
// at 5,000. The list is kept in title order, so it sorts what it gets:
// n log n alone gives about 1.25 at 40,000, and a larger list's hash tables
// and titles fall out of the caches; a list or view that does per item
// work growing with the list grows far more. The limit tells the two apart
// on the first listing, whose page faults cost the same per item at every
// size. The second listing of 5,000 items finds nearly all it touches still
// in the caches and 40,000 do not, so its CPU time per item can grow
// beyond the limit by cache misses alone: count_listing_instructions.sh
// beside this file counts instructions and simulated cache misses per item,
// which tell the two apart whatever the load.
// The cache state differs too: listed again, 5,000 items find what they
// touch still in the caches from the listing before, 40,000 do not. So each
// size and locale also runs in processes of their own that evict the caches
// before each timed listing (outside the clock: a buffer written that is
// larger than the last-level cache), then list a tiny container so that the
// code and the collator's tables are back in the caches: every size starts
// with none of its data cached and the same code cached, and a fixed cost
// of reloading the code does not hide in the smaller sizes' per-item cost.
// These tables are printed beside the others, with a verdict of their own.
// No allocator setting is changed.
// Goal: 20,000 items listed in under 0.5 s; list and title view each
// linear within 1.5x per item from 5,000 to 40,000, under both locales.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "OrvUPnPFiles.h"
#include "OrvUPnPFilesSort.h"
#include "UPnPFileEvent.h"

namespace {

const int kRounds = 5;
const int kChunk = 5000;  // as the controller posts them
const int kWarmUpItems = 500;
const int kSizes[] = {5000, 10000, 20000, 40000};
const size_t kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
const char* const kLocales[] = {"C", "de_DE.UTF-8"};
const double kLinearLimit = 1.5;
const double kGoalMs = 500;
const char kRoundFlag[] = "--round";
const size_t kPinBytes = 64 * 1024;
const int kMaxPinBlocks = 4096;
const int kRewarmItems = 50;
// The eviction buffer: twice the last-level cache that the system reports,
// within these bounds.
const size_t kMinEvictBytes = size_t(64) << 20;
const size_t kMaxEvictBytes = size_t(1) << 30;

// Words of several scripts and lengths, UTF-8.
const char* const kWords[] = {"Plage",
                              "\xc3\x89t\xc3\xa9",
                              "Stra\xc3\x9f"
                              "e",
                              "\xc3\x9c"
                              "ber",
                              "\xce\x98\xce\xac\xce\xbb\xce\xb1\xcf\x83\xcf\x83\xce\xb1",
                              "\xd0\x9c\xd0\xbe\xd1\x80\xd0\xb5",
                              "\xe6\xb5\xb7\xe8\xbe\xba",
                              "IMG",
                              "Kyoto",
                              "\xc3\xa0",
                              "DSC",
                              "Mountains",
                              "a",
                              "Sommerferien"};

// A title of 1 to 8 words and a number: 3 to about 60 characters.
std::string titleOf(int i, std::mt19937& pick) {
  const size_t words = sizeof(kWords) / sizeof(kWords[0]);
  std::string title;
  const int count = 1 + int(pick() % 8);
  for (int w = 0; w < count; ++w) {
    if (w) title += ' ';
    title += kWords[pick() % words];
  }
  return title + ' ' + std::to_string(i % 997);
}

// One container's answer as the agent hands it over.
struct Answer {
  std::vector<std::string> ids, titles, urls;
  std::vector<BrowseContentResource> resources;
  std::vector<BrowseContentItem> items;

  explicit Answer(int count) {
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::mt19937 pick(11);
    for (int i : order) {
      ids.push_back("64$1$" + std::to_string(i));
      titles.push_back(titleOf(i, pick));
      urls.push_back("http://127.0.0.1:8200/MediaItems/" + std::to_string(i) + ".jpg");
    }
    resources.resize(size_t(count));
    items.resize(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
      resources[i].url = urls[i].c_str();
      resources[i].protocolInfo = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG;DLNA.ORG_CI=0";
      resources[i].width = 4000;
      resources[i].height = 3000;
      resources[i].size = 3000000;
      items[i].objectId = ids[i].c_str();
      items[i].title = titles[i].c_str();
      items[i].mediaClass = 3;
      items[i].firstResource = &resources[i];
    }
  }
};

std::vector<UPnPFileEvent*> convert(Answer& answer) {
  std::vector<UPnPFileEvent*> events;
  const unsigned count = unsigned(answer.items.size());
  for (unsigned first = 0; first < count; first += kChunk) {
    const unsigned end = std::min(count, first + kChunk);
    events.push_back(new UPnPFileEvent(nullptr, int(count), answer.items.data(), end, first,
                                       nullptr, MEDIA_ITEM_IMAGE));
  }
  return events;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Times {
  double convertMs = 0;
  double listMs = 0;     // wall time
  double listCpuMs = 0;  // the listing thread's CPU time
  long listFaults = 0;   // minor page faults while listing
};

// Writes a buffer larger than the last-level cache, mapped apart from the
// heap (so the heap's layout stays as it was), its pages faulted in at
// once, and kept for the next call.
void evictCaches() {
  static size_t bytes = 0;
  static char* buffer = nullptr;
  if (!buffer) {
    const long reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
    bytes = std::min(kMaxEvictBytes, std::max(kMinEvictBytes, 2 * size_t(std::max(0L, reported))));
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) {
      std::perror("mmap");
      std::exit(1);
    }
    buffer = static_cast<char*>(mapped);
  }
  static unsigned char round = 0;
  std::memset(buffer, ++round, bytes);
  // Read back a little so the writes cannot be dropped.
  volatile char sink = buffer[bytes - 1];
  (void)sink;
}

// Memory allocated at the top of the heap while a list is alive, so that
// freeing the list cannot give its pages back to the system (the allocator
// trims the heap only from its top). A block is taken from the top only when
// no free chunk below fits it, and whether one does depends on what the
// listing freed, so blocks are allocated until one lies at the heap's end;
// those that filled chunks below are kept too.
class HeapPin {
 public:
  ~HeapPin() {
    for (void* block : m_blocks) std::free(block);
  }
  void pinTop() {
    for (int i = 0; i < kMaxPinBlocks; ++i) {
      char* block = static_cast<char*>(std::malloc(kPinBytes));
      m_blocks.push_back(block);
      if (block + kPinBytes + kTopSlack >= static_cast<char*>(sbrk(0))) return;
    }
    std::fprintf(stderr, "no pin at the heap's top after %d blocks\n", kMaxPinBlocks);
    std::exit(1);
  }

 private:
  // The heap grows in steps of this order, so a block from the top ends
  // within it of the heap's end.
  static constexpr size_t kTopSlack = 256 * 1024;
  std::vector<void*> m_blocks;
};

// pin, when given, is allocated once the items are listed and outlives the
// list: what the list held then stays in the heap below it. rewarm, when
// given: the caches are evicted after the conversion, right before the
// clock starts, and rewarm is listed to bring the code back.
Times listOnce(Answer& answer, bool withView, HeapPin* pin = nullptr, Answer* rewarm = nullptr) {
  OrvUPnPFiles list(nullptr, 0);  // a kind without a downloader: the list alone
  OrvUPnPFilesSort view;
  view.sortBy(2, Qt::AscendingOrder, false);
  if (withView)
    QObject::connect(&list, &OrvUPnPFiles::photoFileAdded, &view, &OrvUPnPFilesSort::addPhotoFile,
                     Qt::DirectConnection);
  Times times;
  QElapsedTimer timer;
  timer.start();
  std::vector<UPnPFileEvent*> events = convert(answer);
  times.convertMs = timer.nsecsElapsed() / 1e6;
  for (UPnPFileEvent* event : events) QCoreApplication::postEvent(&list, event);
  if (rewarm) {
    evictCaches();
    listOnce(*rewarm, withView);
  }
  const long faults = minorFaults();
  const double cpu = threadCpuMs();
  timer.restart();
  QCoreApplication::sendPostedEvents(&list);
  if (withView) view.getOrvPhotoFile(view.photoFilesCount() - 1);
  times.listMs = timer.nsecsElapsed() / 1e6;
  times.listCpuMs = threadCpuMs() - cpu;
  times.listFaults = minorFaults() - faults;
  const int expected = int(answer.items.size());
  if (list.photoFilesCount() != expected || (withView && view.photoFilesCount() != expected)) {
    std::fprintf(stderr, "listed %d, viewed %d of %d\n", list.photoFilesCount(),
                 view.photoFilesCount(), expected);
    std::exit(1);
  }
  if (pin) pin->pinTop();
  return times;
}

// The child: the container listed on a fresh heap, then listed again with
// the first list's memory still in the heap; printed as "convert list
// faults" for each. evict: the caches are evicted before each.
int runRound(int argc, char** argv, int size, bool withView, bool evict) {
  QGuiApplication app(argc, argv);
  Answer warmUp(kWarmUpItems);
  listOnce(warmUp, withView);
  // A tiny container that brings the code and the collator's tables back
  // after each eviction.
  std::optional<Answer> rewarm;
  if (evict) rewarm.emplace(kRewarmItems);
  Answer answer(size);
  HeapPin pin;
  Answer* const rewarmWith = rewarm ? &*rewarm : nullptr;
  const Times first = listOnce(answer, withView, &pin, rewarmWith);
  const Times again = listOnce(answer, withView, nullptr, rewarmWith);
  for (const Times& t : {first, again})
    std::printf("%f %f %f %ld\n", t.convertMs, t.listMs, t.listCpuMs, t.listFaults);
  return 0;
}

struct Round {
  Times first, again;
};

Round roundInProcess(int size, bool withView, const char* locale, bool evict) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", locale);
  environment.insert("LANG", locale);
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kRoundFlag), QString::number(size),
               QString::number(int(withView)), QString::number(int(evict))});
  Round r;
  if (!child.waitForFinished(-1) || child.exitCode() != 0 ||
      std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %ld %lf %lf %lf %ld",
                  &r.first.convertMs, &r.first.listMs, &r.first.listCpuMs, &r.first.listFaults,
                  &r.again.convertMs, &r.again.listMs, &r.again.listCpuMs,
                  &r.again.listFaults) != 8) {
    std::fprintf(stderr, "round of %d items failed\n", size);
    std::exit(1);
  }
  return r;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<double> msOf(const std::vector<Times>& rounds) {
  std::vector<double> ms;
  for (const Times& t : rounds) ms.push_back(t.listMs);
  return ms;
}

std::vector<double> cpuMsOf(const std::vector<Times>& rounds) {
  std::vector<double> ms;
  for (const Times& t : rounds) ms.push_back(t.listCpuMs);
  return ms;
}

double minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// One table: wall and CPU time (min and median) per size, the per-item CPU
// cost relative to 5,000. Returns whether the growth was linear.
bool report(const std::string& title, const std::vector<std::vector<Times>>& rounds) {
  std::printf("%s\n", title.c_str());
  std::printf("%8s %11s %11s %11s %11s %13s %13s %12s %11s\n", "items", "wall min", "wall med",
              "cpu min", "cpu med", "cpu/item min", "cpu/item med", "faults/item", "convert ms");
  std::vector<double> minPerItem, medianPerItem;
  bool linear = true;
  for (size_t s = 0; s < rounds.size(); ++s) {
    const std::vector<double> wall = msOf(rounds[s]);
    const std::vector<double> cpu = cpuMsOf(rounds[s]);
    std::vector<double> conversion, faults;
    for (const Times& t : rounds[s]) {
      conversion.push_back(t.convertMs);
      faults.push_back(double(t.listFaults) / kSizes[s]);
    }
    minPerItem.push_back(minimum(cpu) / kSizes[s]);
    medianPerItem.push_back(median(cpu) / kSizes[s]);
    const double ratio = medianPerItem[s] / medianPerItem[0];
    linear = linear && ratio <= kLinearLimit;
    std::printf("%8d %11.1f %11.1f %11.1f %11.1f %13.2f %13.2f %12.3f %11.1f\n", kSizes[s],
                minimum(wall), median(wall), minimum(cpu), median(cpu),
                minPerItem[s] / minPerItem[0], ratio, median(faults), median(conversion));
  }
  std::printf("growth %s: per-item CPU cost (median) up to 40,000 %s %.2fx that at 5,000\n\n",
              linear ? "LINEAR" : "NOT LINEAR", linear ? "within" : "beyond", kLinearLimit);
  return linear;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && argc <= 5 && std::strcmp(argv[1], kRoundFlag) == 0)
    return runRound(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]) != 0,
                    argc == 5 && std::atoi(argv[4]) != 0);
  QCoreApplication app(argc, argv);
  bool allLinear = true;
  bool allLinearEvicted = true;
  for (bool withView : {false, true}) {
    using Table = std::vector<std::vector<Times>>;
    // [evicted][locale][size]
    std::vector<std::vector<Table>> first(2, std::vector<Table>(2, Table(kSizeCount)));
    std::vector<std::vector<Table>> again = first;
    for (int r = 0; r < kRounds; ++r) {
      // Sizes, locales and cache states alternate within a round.
      for (size_t s = 0; s < kSizeCount; ++s) {
        for (size_t l = 0; l < 2; ++l) {
          for (size_t e = 0; e < 2; ++e) {
            const Round round = roundInProcess(kSizes[s], withView, kLocales[l], e != 0);
            first[e][l][s].push_back(round.first);
            again[e][l][s].push_back(round.again);
          }
        }
      }
    }
    for (size_t l = 0; l < 2; ++l) {
      const std::string what =
          std::string(withView ? "list and a view sorted by title" : "list alone") + ", locale " +
          kLocales[l];
      const bool linear = report(what + ", first listing (fresh heap)", first[0][l]) &
                          report(what + ", listed again (heap already grown)", again[0][l]);
      allLinear = allLinear && linear;
      const std::string evicted = ", caches evicted before timing";
      allLinearEvicted =
          (report(what + ", first listing (fresh heap)" + evicted, first[1][l]) &
           report(what + ", listed again (heap already grown)" + evicted, again[1][l])) &&
          allLinearEvicted;
      if (withView) continue;
      const double largestMs = std::max(median(msOf(first[0][l][2])), median(msOf(again[0][l][2])));
      std::printf(
          "list alone, locale %s: %s; goal %s: 20,000 items in %.1f ms (median, slower "
          "case), under %.0f ms\n\n",
          kLocales[l], linear ? "linear" : "NOT linear", largestMs < kGoalMs ? "MET" : "MISSED",
          largestMs, kGoalMs);
    }
  }
  std::printf(
      "note: the plain tables start each timed listing with whatever the round left in the "
      "caches (listed again, 5,000 items find theirs still cached, larger sizes do not); the "
      "tables \"caches evicted\" start every size from the same state: no data of the listing "
      "cached, its code cached\n");
  std::printf("verdict: %s\n", allLinear ? "every table LINEAR" : "some table NOT LINEAR");
  std::printf("verdict, caches evicted: %s\n",
              allLinearEvicted ? "every table LINEAR" : "some table NOT LINEAR");
  return 0;
}
