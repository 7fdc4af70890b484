// A small RAM volume mounted over a folder for one test, to fill a disk for
// real. Needs the right to mount (root); ok() tells whether it is there.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

class SmallVolume {
 public:
  SmallVolume(const QString& folder, int kilobytes) : m_folder(folder) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    m_mounted =
        mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallVolume() {
    if (m_mounted) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
  }
  bool ok() const { return m_mounted; }

  // Writes a file until the volume is full. Most of the space is taken in
  // one call, so the disk fills at one moment even on a large volume.
  void fill() const {
    QFile filler(m_folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) return;
    struct statvfs space {};
    const off_t margin = 1 << 20;  // for the writers that run meanwhile
    if (statvfs(QFile::encodeName(m_folder).constData(), &space) == 0 &&
        off_t(space.f_bavail * space.f_frsize) > margin)
      posix_fallocate(filler.handle(), 0, off_t(space.f_bavail * space.f_frsize) - margin);
    filler.seek(filler.size());
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }

 private:
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  QString m_folder;
  bool m_mounted = false;
};
