// libFuzzer target: any bytes as the start of a video file read for its
// basic information and thumbnail, as the folder scan and the download read
// one (the video information library loaded by name from the program
// folder, then the performer field).
#include "FuzzInput.h"
#include "VideoBasicInfo.h"
#include "ingest/VideoLibraryModule.h"

#include <win32/module.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library is looked up in the program folder: the build's one.
  win32::setProgramPathOverride(QStringLiteral(ZELO_VIDEO_LIBRARY_DIR "/ZeloCamera"));
  // One reference held for the whole run keeps the library loaded between
  // inputs, as during a long scan; a run without it would test nothing.
  VideoLibInit();
  if (!videolib::module()) {
    std::fprintf(stderr, "fuzz_video_header: the video information library did not load\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzinput::pathOf(QStringLiteral("video.mp4"));
  if (!fuzzinput::writeFile(path, fuzzinput::bytesOf(data, size))) return 0;
  VideoBasicInfo scan;
  scan.ReadFileWithThumbnail(path, 128, 128);
  VideoBasicInfo download;
  const std::atomic_bool cancel{false};
  download.ReadFileWithThumbnail(path, 256, 256, &cancel);
  return 0;
}
