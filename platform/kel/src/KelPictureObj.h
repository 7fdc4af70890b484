// A picture: a size, layers (index 1 is the photo), attributes, EXIF
// properties and its undo history.
#pragma once

#include "KelExif.h"
#include "KelObj.h"
#include "KelUndoHistory.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

class KelLayerObj;

class KelPictureObj : public KelObj {
 public:
  KelPictureObj();
  ~KelPictureObj() override;

  // Gives the undo history by reference.
  KelUndoHistory& history() { return m_history; }
  KelLayerObj* layerAt(int index) const;  // 1-based, borrowed

  intptr_t call(int interface, int operation, intptr_t a, intptr_t b) override;

 private:
  intptr_t load(const KelLoadBlock* block, const WCHAR* path);
  intptr_t save(const KelSaveBlock* block, const WCHAR* path);
  intptr_t setSize(const KelSize* size);
  intptr_t insertLayer(intptr_t index, KelObj* layer);
  intptr_t removeLayer(intptr_t index);
  intptr_t setAttribute(const KelPropertyBlock* block);
  intptr_t getAttribute(KelPropertyBlock* block);
  intptr_t setExif(const KelPropertyBlock* block);
  intptr_t getExif(KelPropertyBlock* block) const;
  intptr_t draw(const KelDrawBlock* block) const;
  intptr_t soundFile(KelPropertyBlock* block);
  QImage composed() const;
  QByteArray thumbnailJpeg() const;
  void clearLayers();

  // The picture's size, set by setSize or by load; composed uses it as the canvas size.
  int m_width = 0;
  int m_height = 0;
  int m_bitDepth = 24;
  // The 1-based index of the selected layer, or -1; inserts and removals keep it on the same
  // layer.
  int m_selected = -1;
  int m_flag = 0;
  int m_kind = KelKindUnknown;
  QVector<KelLayerObj*> m_layers;  // one reference each
  // Values by id; EXIF property ids are kept in m_exif.properties instead.
  QHash<int, QByteArray> m_attributes;
  // Replaced on each successful load and passed on to each save.
  KelExifContents m_exif;
  QString m_path;  // the file it was loaded from
  // The destructor clears this before it releases the layers.
  KelUndoHistory m_history;
};
