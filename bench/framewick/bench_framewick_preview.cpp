// CPU time per second of a 1280 x 720, 30 fps preview painted into a widget,
// through the engine's filter road. Goal: under 25 % of one core.
// Arguments: seconds (10), display rotation in degrees (0), mirror (0/1).
#include "BenchSession.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? atoi(argv[1]) : 10;
  BenchSession session;
  if (!session.open()) {
    std::fprintf(stderr, "could not open the camera\n");
    return 1;
  }
  const int rotation = argc > 2 ? atoi(argv[2]) : 0;
  const int mirror = argc > 3 ? atoi(argv[3]) : 0;
  int mode = 2, record[3] = {0, 0, rotation};
  session.engine.send(session.handle, framewick::CmdSetRotation, &mode, record);
  framewick::FlipControl* flip = nullptr;
  session.engine.send(session.handle, framewick::CmdQueryFilterInterface,
                      &framewick::kFlipInterfaceId, &flip);
  if (flip) flip->SetFlip(mirror, 0);
  runEventLoop(1000);  // warm up
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  runEventLoop(seconds * 1000);
  const double cpu = cpuSeconds() - cpu0;
  const double elapsed = wall.elapsed() / 1000.0;
  std::printf(
      "preview 1280x720@30 into a widget, rotation %d, mirror %d: %.1f s, CPU %.3f s per"
      " second = %.1f %% of one core (goal < 25 %%)\n",
      rotation, mirror, elapsed, cpu / elapsed, 100.0 * cpu / elapsed);
  return 0;
}
