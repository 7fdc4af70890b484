// Display texts of EXIF properties: a localized label and a formatted value
// per property id, taken from a picture file or a filled _EXIF_INFORMATION
// and kept in one process-wide map.
//
// The map and the string table are shared by every reader in the process.
// The table lives while any reader does (counted); the map is guarded by a
// lock, but a text returned by GetPropNameByID or GetPropValueByID is valid
// only until the next import or the destruction of any reader, so callers
// on several threads must still not overlap their use.
#pragma once

#include "ExifInformation.h"

class CExifPropertyReader {
 public:
  CExifPropertyReader();
  CExifPropertyReader(const CExifPropertyReader& other);
  CExifPropertyReader& operator=(const CExifPropertyReader& other);
  ~CExifPropertyReader();

  int ImportExifInfo(const WCHAR* path);
  int ImportExifInfo(_EXIF_INFORMATION* record);
  // 1 when out is empty afterwards, 0 when it holds the path of the
  // picture's extracted sound; out is not cleared first.
  int GetAudioFile(const WCHAR* picturePath, WCHAR* out);
  const WCHAR* GetPropNameByID(long id);
  const WCHAR* GetPropValueByID(long id);

 private:
  void ForgetAudioFile();

  WCHAR m_audioPath[260];
};
