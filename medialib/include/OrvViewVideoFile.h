// One entry of a video view: a borrowed video, selected and focus flags and
// the id of the play-list membership row it stands for (-1: none).
#pragma once

#include "ViewEntryFlags.h"

class OrvVideoFile;

class OrvViewVideoFile : public ViewEntryFlags {
 public:
  OrvViewVideoFile() = default;

  void setOrvPhotoFile(OrvVideoFile* file) { m_file = file; }
  OrvVideoFile* getOrvPhotoFile() const { return m_file; }
  void SetID(int id) { m_id = id; }
  int GetID() const { return m_id; }

 private:
  OrvVideoFile* m_file = nullptr;
  int m_id = -1;
};
