#include "KelJpegHeader.h"

#include <QIODevice>
#include <QVector>

#include <cstring>

namespace {

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kApp1 = 0xE1, kApp2 = 0xE2;

// An APP2 payload that starts with this identifier (and its terminator) is
// a profile chunk; a sequence number and the chunk count follow, one byte
// each, then the chunk's part of the profile. exiv2 looks at the letters
// only: it joins an APP2 that lacks the terminator as a chunk all the same.
const char kIccId[] = "ICC_PROFILE";
constexpr int kIccIdBytes = sizeof kIccId, kIccChunkHead = kIccIdBytes + 2;
constexpr int kIccLetters = kIccIdBytes - 1;
constexpr qint64 kIccHeaderBytes = 128;

// The APP1 payloads exiv2 reads the EXIF data and the XMP packet from
// start so; it takes the first of each kind and passes over the rest.
const char kExifId[] = "Exif\0";                       // and the terminator: two NULs
const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";  // with its terminator

struct Segment {
  int marker;
  qint64 payloadAt;  // just after the length field
  int payloadBytes;
};

bool standalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= kSoi); }

// The next marker, skipping stray bytes and fill bytes as decoders do;
// -1 at the end of the file.
int nextMarker(QIODevice* file) {
  char c = 0;
  do {
    do {
      if (!file->getChar(&c)) return -1;
    } while (uchar(c) != 0xFF);
    do {
      if (!file->getChar(&c)) return -1;
    } while (uchar(c) == 0xFF);
  } while (c == 0);  // a stuffed zero is no marker
  return uchar(c);
}

// Moves the file to at: forward by skipping, which stays inside the
// device's read buffer where it can (a seek of a file is a system call,
// once per segment for a header of thousands of them).
bool moveTo(QIODevice* file, qint64 at) {
  const qint64 ahead = at - file->pos();
  return ahead >= 0 ? file->skip(ahead) == ahead : file->seek(at);
}

// Calls visit(segment) for each segment ahead of the first scan, with the
// file at the segment's payload. Stops at the scan, at the end of the
// image or of the file, at a segment cut short, or when visit says false.
template <typename Visit>
void walkSegments(QIODevice* file, Visit visit) {
  if (!file->seek(2)) return;
  const qint64 size = file->size();
  for (;;) {
    const int marker = nextMarker(file);
    if (marker < 0 || marker == kSos || marker == kEoi) return;
    if (standalone(marker)) continue;
    uchar length[2];
    if (file->read(reinterpret_cast<char*>(length), 2) != 2) return;
    const int payloadBytes = (length[0] << 8 | length[1]) - 2;
    const qint64 payloadAt = file->pos();
    if (payloadBytes < 0 || payloadAt + payloadBytes > size) return;
    if (!visit(Segment{marker, payloadAt, payloadBytes})) return;
    if (!moveTo(file, payloadAt + payloadBytes)) return;
  }
}

// Whether segment's payload starts with the first bytes of id.
bool startsWith(QIODevice* file, const Segment& segment, const char* id, int bytes) {
  if (segment.payloadBytes < bytes) return false;
  QByteArray head(bytes, Qt::Uninitialized);
  return file->peek(head.data(), bytes) == bytes &&
         std::memcmp(head.data(), id, size_t(bytes)) == 0;
}

bool isIccChunk(QIODevice* file, const Segment& segment) {
  return segment.marker == kApp2 && startsWith(file, segment, kIccId, kIccIdBytes);
}

// What exiv2 would join into a profile of its own.
bool exiv2TakesForIcc(QIODevice* file, const Segment& segment) {
  return segment.marker == kApp2 && startsWith(file, segment, kIccId, kIccLetters);
}

// The profile's chunks by their numbers, as they are found. A number
// takes one byte, so at most 255 parts are ever kept; after the first
// fault none is.
class IccChunks {
 public:
  int count() const { return m_count; }
  const QString& fault() const { return m_fault; }

  void add(QIODevice* file, const Segment& segment) {
    ++m_count;
    if (m_fault.isEmpty()) m_fault = keep(file->read(segment.payloadBytes));
  }

  // The joined profile, up to the size its header gives (a profile may be
  // padded); empty with a fault when it cannot be trusted.
  QByteArray joined() {
    if (!m_fault.isEmpty() || m_count == 0) return QByteArray();
    if (m_kept != m_parts.size()) {
      m_fault = QStringLiteral("%1 of its %2 chunks are there").arg(m_kept).arg(m_parts.size());
      return QByteArray();
    }
    QByteArray profile;
    for (const QByteArray& part : m_parts) profile += part;
    qint64 declared = 0;
    for (int i = 0; i < 4 && i < profile.size(); ++i) declared = declared << 8 | uchar(profile[i]);
    if (declared < kIccHeaderBytes || declared > profile.size()) {
      m_fault = QStringLiteral("its size field says %1 bytes, its chunks hold %2")
                    .arg(declared)
                    .arg(profile.size());
      return QByteArray();
    }
    return profile.left(int(declared));
  }

 private:
  // Keeps the chunk that payload holds; otherwise the fault it shows.
  QString keep(const QByteArray& payload) {
    if (payload.size() < kIccChunkHead) return QStringLiteral("a chunk is cut short");
    const int number = uchar(payload[kIccIdBytes]), total = uchar(payload[kIccIdBytes + 1]);
    if (m_count == 1) m_parts.resize(total);
    if (total != m_parts.size()) return QStringLiteral("its chunks disagree on their count");
    if (number < 1 || number > total)
      return QStringLiteral("a chunk is numbered %1 of %2").arg(number).arg(total);
    QByteArray& part = m_parts[number - 1];
    if (!part.isNull()) return QStringLiteral("chunk %1 comes twice").arg(number);
    part = payload.mid(kIccChunkHead);
    if (part.isNull()) part = QByteArray("");  // an empty chunk is there all the same
    ++m_kept;
    return QString();
  }

  int m_count = 0;
  int m_kept = 0;
  QString m_fault;
  QVector<QByteArray> m_parts;  // by number; null until found
};

void appendSegment(QIODevice* file, const Segment& segment, QByteArray* copy) {
  const int length = segment.payloadBytes + 2;
  copy->append(char(0xFF)).append(char(segment.marker));
  copy->append(char(length >> 8)).append(char(length & 0xFF));
  copy->append(file->read(segment.payloadBytes));
}

// exiv2 is asked for the EXIF data and the XMP packet only: the copy holds
// the segments it would read them from and no other, however many and
// large the others are.
QByteArray headerForExiv2(QIODevice* file) {
  QByteArray copy("\xFF\xD8", 2);
  bool exif = false, xmp = false;
  const auto firstOfItsKind = [&](const Segment& segment, const char* id, int bytes, bool* found) {
    if (*found || !startsWith(file, segment, id, bytes)) return false;
    return *found = true;
  };
  walkSegments(file, [&](const Segment& segment) {
    if (segment.marker == kApp1 && (firstOfItsKind(segment, kExifId, sizeof kExifId, &exif) ||
                                    firstOfItsKind(segment, kXmpId, sizeof kXmpId, &xmp)))
      appendSegment(file, segment, &copy);
    return true;
  });
  return copy.append("\xFF\xD9", 2);
}

}  // namespace

bool kelScanJpegHeader(QIODevice* file, KelJpegHeader* out) {
  char soi[2];
  if (!file || file->isSequential() || !file->seek(0) || file->read(soi, 2) != 2 ||
      uchar(soi[0]) != 0xFF || uchar(soi[1]) != kSoi)
    return false;
  IccChunks chunks;
  bool exiv2WouldJoin = false;
  walkSegments(file, [&](const Segment& segment) {
    exiv2WouldJoin = exiv2WouldJoin || exiv2TakesForIcc(file, segment);
    if (isIccChunk(file, segment)) chunks.add(file, segment);
    return true;
  });
  out->iccChunks = chunks.count();
  out->iccProfile = chunks.joined();
  out->iccFault = chunks.fault();
  if (exiv2WouldJoin) out->forExiv2 = headerForExiv2(file);
  return true;
}
