// Lists one browsed container of 5,000, 10,000 and 20,000 photos into the
// browsed media list: the work on the list's thread (the posted item events
// delivered), and apart from it the conversion that the agent's thread does;
// then the same with a view sorted by title following the list, read once
// at the end.
// Titles come in a shuffled order, as servers give them. Prints min and
// median of the rounds and the cost per item relative to 5,000 items.
// Goal: 20,000 items listed in under 0.5 s, the cost growing linearly.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "OrvUPnPFiles.h"
#include "OrvUPnPFilesSort.h"
#include "UPnPFileEvent.h"

namespace {

const int kRounds = 7;
const int kChunk = 5000;  // as the controller posts them

// One container's answer as the agent hands it over.
struct Answer {
  std::vector<std::string> ids, titles, urls;
  std::vector<BrowseContentResource> resources;
  std::vector<BrowseContentItem> items;

  explicit Answer(int count) {
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
      ids.push_back("64$1$" + std::to_string(i));
      titles.push_back("IMG_" + std::to_string(10000 + i) + " Plage");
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

struct Times {
  double convertMs;
  double listMs;
};

Times round(Answer& answer, bool withView) {
  OrvUPnPFiles list(nullptr, 0);  // a kind without a downloader: the list alone
  OrvUPnPFilesSort view;
  view.sortBy(2, Qt::AscendingOrder, false);
  if (withView)
    QObject::connect(&list, &OrvUPnPFiles::photoFileAdded, &view, &OrvUPnPFilesSort::addPhotoFile,
                     Qt::DirectConnection);
  QElapsedTimer timer;
  timer.start();
  std::vector<UPnPFileEvent*> events = convert(answer);
  const double convertMs = timer.nsecsElapsed() / 1e6;
  for (UPnPFileEvent* event : events) QCoreApplication::postEvent(&list, event);
  timer.restart();
  QCoreApplication::sendPostedEvents(&list);
  if (withView) view.getOrvPhotoFile(view.photoFilesCount() - 1);
  const double listMs = timer.nsecsElapsed() / 1e6;
  if (withView && view.photoFilesCount() != int(answer.items.size())) {
    std::fprintf(stderr, "viewed %d of %zu\n", view.photoFilesCount(), answer.items.size());
    std::exit(1);
  }
  if (list.photoFilesCount() != int(answer.items.size())) {
    std::fprintf(stderr, "listed %d of %zu\n", list.photoFilesCount(), answer.items.size());
    std::exit(1);
  }
  return {convertMs, listMs};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int sizes[] = {5000, 10000, 20000};
  std::vector<Answer*> answers;
  for (int size : sizes) answers.push_back(new Answer(size));
  for (bool withView : {false, true}) {
    std::vector<std::vector<double>> list(3), conversion(3);
    for (int r = 0; r < kRounds; ++r) {
      for (size_t s = 0; s < 3; ++s) {  // sizes alternate within each round
        const Times t = round(*answers[s], withView);
        list[s].push_back(t.listMs);
        conversion[s].push_back(t.convertMs);
      }
    }
    std::printf("%s\n", withView ? "list and a view sorted by title" : "list alone");
    std::printf("%8s %14s %14s %16s %18s\n", "items", "list min ms", "list median",
                "per item vs 5k", "convert median ms");
    const double base = median(list[0]) / sizes[0];
    for (size_t s = 0; s < 3; ++s) {
      const double perItem = median(list[s]) / sizes[s];
      std::printf("%8d %14.1f %14.1f %16.2f %18.1f\n", sizes[s],
                  *std::min_element(list[s].begin(), list[s].end()), median(list[s]),
                  perItem / base, median(conversion[s]));
    }
  }
  for (Answer* answer : answers) delete answer;
  return 0;
}
