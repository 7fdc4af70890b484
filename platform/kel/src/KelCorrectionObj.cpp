/*
 * Tool lists hold a reference to each appended object and answer whether a tool tag is among them.
 * A correction retains its bound picture, keeps its tool list without a reference, and on apply
 * replaces layer 1's pixels with an automatic correction. With the picture's history enabled, the
 * old pixels go into a closure action pushed as an undo step of its own.
 */
#include "KelCorrectionObj.h"

#include "KelActionObj.h"
#include "KelCorrections.h"
#include "KelLayerObj.h"
#include "KelPictureObj.h"

#include <memory>

KelToolListObj::~KelToolListObj() {
  for (KelObj* item : m_items) item->release();
}

void KelToolListObj::append(KelObj* object) {
  object->retain();
  m_items.append(object);
}

bool KelToolListObj::hasTool(uint32_t toolId) const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [toolId](const KelObj* item) { return item->tag() == toolId; });
}

KelCorrectionObj::~KelCorrectionObj() {
  if (m_picture) m_picture->release();
}

intptr_t KelCorrectionObj::call(int interface, int operation, intptr_t a, intptr_t) {
  if (interface != KelIfCorrection) return -1;
  switch (operation) {
    case KelCorBindPicture: {
      auto* picture = dynamic_cast<KelPictureObj*>(kelPointer<KelObj>(a));
      if (!picture) return -1;
      // Retaining before releasing the old picture keeps a rebind to the same picture from
      // dropping its last reference.
      picture->retain();
      if (m_picture) m_picture->release();
      m_picture = picture;
      return 0;
    }
    case KelCorAttachTools:
      m_tools = dynamic_cast<KelToolListObj*>(kelPointer<KelObj>(a));
      return m_tools ? 0 : -1;
    case KelCorApply:
      return apply(uint32_t(a));
    default:
      return -1;
  }
}

intptr_t KelCorrectionObj::apply(uint32_t toolId) {
  // Returns 0 when nothing changed: no picture, no list, a tool missing from the list, or a tool
  // other than the two automatic ones. Returns 1 after a change.
  if (!m_picture || !m_tools || !m_tools->hasTool(toolId)) return 0;
  if (toolId != KelToolAutoEnhance && toolId != KelToolAutoFix) return 0;
  KelLayerObj* layer = m_picture->layerAt(1);
  if (!layer || layer->image().isNull()) return 0;
  const QImage before = layer->image();
  layer->setImage(toolId == KelToolAutoEnhance ? kelAutoEnhance(before) : kelAutoFix(before));
  if (!m_picture->history().isEnabled()) return 1;
  // Undo and redo swap the kept pixels with those of layer 1. The layer is
  // looked up each time: converters replace layer 1 by flipped copies.
  KelPictureObj* picture = m_picture;  // owns the history, so outlives the action
  auto kept = std::make_shared<QImage>(before);
  auto* action = new KelActionObj([picture, kept](int operation) {
    KelLayerObj* current = picture->layerAt(1);
    // Each run swaps. After undo, kept holds the corrected pixels, so the redo that follows puts
    // them back.
    if (operation == KelUndoDiscard || !current) return;
    const QImage now = current->image();
    current->setImage(*kept);
    *kept = now;
  });
  m_picture->history().pushStep(action);
  return 1;
}
