/*
 * An undo action runs either a platform closure or a caller's bound callback with its data. call()
 * binds it to a picture and callback, then joins it to a step or pushes it into that picture's
 * history. When a join or push cannot happen, the action is discarded at once, because no history
 * took its reference.
 */
#include "KelActionObj.h"

#include "KelPictureObj.h"

KelActionObj::KelActionObj() : KelObj(KelTagUndoAction) {}

KelActionObj::KelActionObj(std::function<void(int)> run)
  : KelObj(KelTagUndoAction), m_internal(std::move(run)) {}

void KelActionObj::run(int operation) {
  if (m_internal) {
    m_internal(operation);
    // The closure has no owner to hand the history's reference back to, so a discard releases it
    // here.
    if (operation == KelUndoDiscard) release();
    return;
  }
  if (m_binding.callback) {
    m_binding.callback(this, m_binding.data, operation);
    return;
  }
  if (operation == KelUndoDiscard)
    release();  // never bound: nobody else would give the reference back
}

intptr_t KelActionObj::call(int interface, int operation, intptr_t a, intptr_t b) {
  if (interface != KelIfUndoAction) return -1;
  switch (operation) {
    case KelActBind: {
      auto* picture = dynamic_cast<KelPictureObj*>(kelPointer<KelObj>(a));
      const auto* binding = kelPointer<const KelUndoBinding>(b);
      if (!picture || !binding) return -1;
      m_picture = picture;
      m_binding = *binding;
      return 0;
    }
    case KelActJoinStep:
      // Joining needs an earlier KelActBind; without a picture there is no history to join.
      if (!m_picture) {
        run(KelUndoDiscard);
        return -1;
      }
      return m_picture->history().joinStep(kelPointer<KelUndoStep>(a), this);
    case KelActPushStep: {
      auto* picture = dynamic_cast<KelPictureObj*>(kelPointer<KelObj>(a));
      if (!picture) {
        run(KelUndoDiscard);
        return -1;
      }
      return picture->history().pushStep(this);
    }
    default:
      return -1;
  }
}
