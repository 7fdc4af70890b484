// The segments of a JPEG file ahead of its first scan, walked without
// trusting any length in them, and the ICC colour profile that its APP2
// segments carry in numbered chunks.
//
// exiv2 joins the chunks by copying the whole profile once per chunk and
// gives up the file's EXIF and XMP data along with a profile it finds
// wrong; so it is handed the header without the chunks (and without
// anything else it could take for one), and the profile is joined and
// checked here.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

struct KelJpegHeader {
  int iccChunks = 0;      // APP2 segments that carry profile chunks
  QByteArray iccProfile;  // the joined profile; empty when there is none or it is unusable
  QString iccFault;       // why the chunks give no profile; empty when they do or there are none
  // For exiv2: SOI, the first APP1 segment of the EXIF data and the first
  // of the XMP packet (those exiv2 reads), EOI. Only when some APP2 segment
  // starts as a chunk does, with or without the identifier's terminator;
  // empty otherwise.
  QByteArray forExiv2;
};

// Walks the JPEG header of file from its beginning; false when file
// does not begin with a JPEG's start-of-image marker. A header cut short
// ends where it is cut.
bool kelScanJpegHeader(QIODevice* file, KelJpegHeader* out);
