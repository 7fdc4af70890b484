// A few kilobytes of JPEG whose frame header claims 23000 x 23000 (the
// tests' file: cjpeg's progressive file of a 256 x 256 picture, header
// patched): the platform's whole and fitted loads and the image utility's
// file thumbnail must refuse it at about the cost of reading its header. Yardstick: libjpeg-turbo
// reading the same file's header in this process. Wall and CPU time by
// minimum and median of alternated rounds; the peak memory growth of each
// path beside them.
#include "bench_util.h"
#include "kel_load_block.h"
#include "photo_tools.h"

#include <KelCore.h>
#include <Quvex.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <jpeglib.h>

namespace {

struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void jumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<ErrorJump*>(codec->err)->jump, 1);
}

// The yardstick: the file read and its header parsed by libjpeg-turbo.
bool readHeader(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  jpeg_decompress_struct codec;
  ErrorJump errors;
  codec.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jumpBack;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&codec);
    return false;
  }
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
  jpeg_read_header(&codec, TRUE);
  const bool read = codec.image_width == 23000;
  jpeg_destroy_decompress(&codec);
  return read;
}

double cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long statusKb(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long value = -1;
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, std::strlen(field)) == 0)
      value = std::atol(line + std::strlen(field) + 1);
  }
  if (status) std::fclose(status);
  return value;
}

// Peak resident growth of one run of work, in kB.
long peakGrowthKb(const std::function<bool()>& work) {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  const long start = statusKb("VmRSS");
  work();
  return statusKb("VmHWM") - start;
}

// CPU time of each round, measured as bench::timed measures wall time.
bench::Timing cpuTiming(int rounds, const std::function<bool()>& work) {
  QVector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const double start = cpuMs();
    work();
    times.append(cpuMs() - start);
  }
  return bench::summary(times);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  QTemporaryDir dir;
  const QString path = dir.filePath("claims-23000.jpg");
  const QByteArray claiming = phototools::jpegClaimingSize(dir.path(), 23000, true);
  QFile file(path);
  if (claiming.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(claiming) <= 0) return 1;
  file.close();
  const std::u16string wide = path.toStdU16String();
  const auto* widePath = reinterpret_cast<const WCHAR*>(wide.c_str());
  const auto load = [&](int mode) {
    return [&, mode] {
      KelObj* picture = Kel0CreateObj(KelTagPicture);
      const KelLoadBlock block = bench::kelLoadBlock(mode, 160);
      const bool refused = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, widePath) != 0;
      Kel0Release(picture);
      return refused;
    };
  };
  const auto thumbnail = [&] {
    HGLOBAL dib =
        ZqOpenFileThumbnail(reinterpret_cast<LPCWSTR>(wide.c_str()), 160, 160, nullptr, nullptr);
    if (dib) GlobalFree(dib);
    return !dib;
  };
  const auto header = [&] { return readHeader(path); };
  const struct {
    const char* name;
    std::function<bool()> work;
  } paths[] = {{"whole load refused", load(KelLoadWhole)},
               {"fitted load refused", load(KelLoadFitted)},
               {"file thumbnail refused", thumbnail}};
  bool met = true;
  for (const auto& path : paths) {
    bench::Timing ours, theirs;
    if (!bench::alternate(9, path.work, header, &ours, &theirs)) return 1;
    const bench::Timing cpu = cpuTiming(9, path.work);
    const long growth = peakGrowthKb(path.work);
    std::printf("claimed 23000 x 23000, %-24s cpu min %6.2f med %6.2f ms, peak growth %ld kB\n",
                path.name, cpu.minMs, cpu.medianMs, growth);
    met = bench::report(path.name, ours, theirs, 50.0) && growth < 64 * 1024 && met;
  }
  Kel0UninitCore();
  return met ? 0 : 1;
}
