// CPU time per second of a 1280 x 720, 30 fps preview painted into a widget.
// Goal: under 25 % of one core.
#include "BenchSession.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? atoi(argv[1]) : 10;
  BenchSession session;
  if (!session.open()) {
    std::fprintf(stderr, "could not open the camera\n");
    return 1;
  }
  runEventLoop(1000);  // warm up
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  runEventLoop(seconds * 1000);
  const double cpu = cpuSeconds() - cpu0;
  const double elapsed = wall.elapsed() / 1000.0;
  std::printf("preview 1280x720@30 into a widget: %.1f s, CPU %.3f s per second = %.1f %% of one core"
              " (goal < 25 %%)\n",
              elapsed, cpu / elapsed, 100.0 * cpu / elapsed);
  return 0;
}
