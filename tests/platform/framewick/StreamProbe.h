// The streams of a recorded file as ffprobe (run at test time) reads them.
#pragma once

#include "event_wait.h"

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QVector>

namespace {

// The streams of a file as ffprobe reads them; each stream's duration runs
// from its first packet's time to the end of its last packet.
struct StreamProbe {
  QString type;
  QString codec;
  int channels = 0;
  int sampleRate = 0;
  double duration = 0;
};

QList<StreamProbe> probeStreams(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries",
                 "stream=codec_type,codec_name,channels,sample_rate", "-show_entries",
                 "packet=stream_index,pts_time,dts_time,duration_time", "-of", "compact", path});
  if (!ffprobe.waitForFinished(testsupport::kToolWaitMs) || ffprobe.exitCode() != 0) return {};
  QList<StreamProbe> streams;
  QVector<double> first, last;
  for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
    QMap<QString, QString> field;
    for (const QByteArray& pair : line.split('|')) {
      const int eq = pair.indexOf('=');
      if (eq > 0) field[QString::fromUtf8(pair.left(eq))] = QString::fromUtf8(pair.mid(eq + 1));
    }
    if (line.startsWith("stream|")) {
      StreamProbe s;
      s.type = field.value("codec_type");
      s.codec = field.value("codec_name");
      s.channels = field.value("channels").toInt();
      s.sampleRate = field.value("sample_rate").toInt();
      streams << s;
      first << 1e9;
      last << -1e9;
    } else if (line.startsWith("packet|")) {
      // A program stream leaves the time of some packets to their decode time.
      bool timed = false;
      double pts = field.value("pts_time").toDouble(&timed);
      if (!timed) pts = field.value("dts_time").toDouble(&timed);
      const int i = field.value("stream_index").toInt();
      if (!timed || i < 0) continue;
      while (first.size() <= i) first << 1e9, last << -1e9;
      first[i] = qMin(first[i], pts);
      last[i] = qMax(last[i], pts + field.value("duration_time").toDouble());
    }
  }
  for (int i = 0; i < streams.size() && i < first.size(); ++i)
    streams[i].duration = last[i] > first[i] ? last[i] - first[i] : 0;
  return streams;
}

QList<StreamProbe> ofType(const QList<StreamProbe>& streams, const QString& type) {
  QList<StreamProbe> found;
  for (const StreamProbe& s : streams) {
    if (s.type == type) found << s;
  }
  return found;
}

}  // namespace
