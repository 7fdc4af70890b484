// Test fixtures made in code: tiny JPEGs encoded with libjpeg-turbo, MPO
// files built from them (MP index in either byte order, with padding,
// ICC segments and deliberate faults), and a direct decode to compare with.
#pragma once

#include <QByteArray>
#include <QVector>

namespace MpoFixtures {

// A width x height JPEG with a pattern of its own for each seed.
QByteArray encodeJpeg(int width, int height, int seed, bool grey = false);

struct Decoded {
  int width = 0;
  int height = 0;
  QByteArray rgb;  // rows of width x 3 bytes, top-down
  bool ok = false;
};
// Decodes a whole JPEG straight through libjpeg (exact DCT, RGB output).
Decoded decodeJpeg(const QByteArray& jpeg);

struct MpoLayout {
  QVector<QByteArray> images;
  bool bigEndian = false;
  int paddingBeforeIndex = 0;      // an APP1 segment of this many bytes goes first
  bool iccSegmentFirst = false;    // an ICC APP2 segment before the MPF one
  QVector<int> gapsBefore;         // zero bytes before image i (i >= 1)
  qint64 countOverride = -1;       // the index's number of images, when >= 0
  int entriesStored = -1;          // entries written to the table, when >= 0
  QVector<qint64> offsetOverride;  // per entry, used when >= 0
  QVector<qint64> sizeOverride;    // per entry, used when >= 0
};

struct Mpo {
  QByteArray bytes;
  quint32 headerPosition = 0;       // file position of the MP header
  QVector<quint32> imagePositions;  // file position of each image
  QByteArray entryTable;            // the entries as stored
};
Mpo buildMpo(const MpoLayout& layout);
// Little-endian index, no faults.
Mpo buildMpo(const QVector<QByteArray>& images);

// An MPO whose count entries after the first are nested one inside another:
// each states 6 bytes, its image's SOI and an APP3 segment that holds the
// entries after it, and each, read on past those 6 bytes, is picture
// (a JPEG) after the last of them.
QByteArray nestedEntriesMpo(const QByteArray& picture, int count);

// Inserts an APP2 segment with this payload right after the SOI marker.
QByteArray insertApp2(const QByteArray& jpeg, const QByteArray& payload);

}  // namespace MpoFixtures
