// A FAT file system made by mkfs.vfat in an image file and mounted over a
// folder for one test: by the kernel through a loop device where it can
// (root, a kernel with vfat), else by the FUSE driver fusefat; or by
// fusefat alone with every read and write going straight to the driver
// (direct_io), as a volume whose files cannot be mapped into memory. ok()
// tells whether one of them mounted it, whyNot() what was missing.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

class FatVolume {
 public:
  enum class Mount { AnyDriver, FuseDirectIo };

  FatVolume(const QString& folder, int megabytes, Mount mount = Mount::AnyDriver)
    : m_folder(folder) {
    QDir().mkpath(folder);
    const QString image = m_imageDir.filePath(QStringLiteral("fat.img"));
    if (!run(QStringLiteral("mkfs.vfat"),
             {QStringLiteral("-C"), image, QString::number(megabytes * 1024)})) {
      m_whyNot = QStringLiteral("mkfs.vfat could not make a FAT image (dosfstools missing?)");
      return;
    }
    if (mount == Mount::FuseDirectIo) {
      m_mounted = run(QStringLiteral("fusefat"),
                      {QStringLiteral("-o"), QStringLiteral("rw+,direct_io"), image, folder});
      if (!m_mounted) m_whyNot = QStringLiteral("fusefat (FUSE access) is not available here");
      return;
    }
    m_mounted = run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                     QStringLiteral("loop"), image, folder}) ||
                run(QStringLiteral("fusefat"),
                    {QStringLiteral("-o"), QStringLiteral("rw+"), image, folder});
    if (!m_mounted)
      m_whyNot = QStringLiteral(
          "no FAT volume could be mounted: neither a loop mount (root, a kernel with vfat) "
          "nor fusefat (FUSE access) is available here");
  }
  ~FatVolume() {
    if (!m_mounted) return;
    if (umount2(QFile::encodeName(m_folder).constData(), 0) != 0)
      run(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_folder});
  }
  bool ok() const { return m_mounted; }
  QString whyNot() const { return m_whyNot; }

 private:
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  static bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }

  QTemporaryDir m_imageDir;
  QString m_folder;
  QString m_whyNot;
  bool m_mounted = false;
};
