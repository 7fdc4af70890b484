/*
 * Turns each _UndoParam into a platform undo action. BuildAction allocates an ActionRecord heap
 * block, saveState copies what the change alters into a second block, and the action is bound to
 * UndoActionCallback with the record's handle. Undo and redo both run the same swap, which
 * exchanges saved and live state, so one record serves both directions; inserts and removals flip
 * their type between 3 and 4. On discard the callback releases any held layer and frees both
 * blocks and the action. CUndoManager keeps no state of its own and forwards history queries to
 * the picture.
 */
#include "edit/UndoManager.h"

#include "edit/PhotoEditEngine.h"
#include "core/KelCalls.h"

#include <cstring>

using namespace kelcall;

namespace {

// The action record, one heap block per action.
struct ActionRecord {
  // Selects which saved-state struct the state block holds. swapLayers rewrites 3 and 4 into each
  // other.
  int32_t type;
  int32_t flag;
  // The value argument of PushUndo; runAction never reads it.
  int32_t value;
  // No reference is taken on this layer.
  KelObj* layer;    // type 2 only
  KELHANDLE state;  // the saved-state block
};

// Only the slot matching attribute holds a saved value; the other two stay 0.
struct AttributeState {  // type 1
  KelPicture* picture;
  int32_t attribute;
  int32_t saved[3];  // attributes 500, 501, 502
};

// savedFlags marks which of the four layer attributes were saved, and name holds the layer name
// when nameSaved is set.
struct LayerAttributeState {  // type 2
  KelPicture* picture;
  int32_t savedFlags[4];  // attributes 8, 10, 18, 14
  intptr_t savedValues[4];
  int32_t nameSaved;
  WCHAR name[260];
  // Picture flag captured when the state was made, exchanged with the live flag on every run.
  int32_t pictureFlag;
};

// index and indexA start as argumentA and indexB as argumentB; indexA and indexB are the two
// positions of a move (type 6).
struct LayerState {  // types 3 to 6
  KelPicture* picture;
  KelObj* held;  // one reference while the record is type 4 or 5
  int32_t spare;
  int32_t index;
  int32_t indexB;
  int32_t indexA;
  int32_t pictureFlag;
};

// angle is the turn the next run undoes; each run turns by 360 minus it and stores the result.
struct TurnState {  // type 15
  KelPicture* picture;
  int32_t angle;
};

const int kLayerAttributes[4][2] = {  // {set, get} operations of 8, 10, 18, 14
    {KelLaySetAttr8, KelLayGetAttr8},
    {KelLaySetAttr10, KelLayGetAttr10},
    {KelLaySetAttr18, KelLayGetAttr18},
    {KelLaySetAttr14, KelLayGetAttr14}};
// Matched against argumentB to pick which attribute a type 2 record saves.
const int kLayerAttributeIds[4] = {8, 10, 18, 14};

// A locked heap block; unlocked on scope exit.
template <typename T>
struct Locked {
  // A null handle or a failed lock leaves data null, and the destructor then skips the unlock.
  explicit Locked(KELHANDLE handle)
    : handle(handle), data(handle ? static_cast<T*>(kelHeapLock(0, handle, 0)) : nullptr) {}
  ~Locked() {
    if (data) kelHeapUnlock(0, handle, 0);
  }
  KELHANDLE handle;
  T* data;
};

template <typename T>
KELHANDLE newBlock(const T& value) {
  const KELHANDLE handle = kelHeapAlloc(0, sizeof(T), 0);
  if (!handle) return 0;
  Locked<T> block(handle);
  if (!block.data) {
    kelHeapFree(0, handle);
    return 0;
  }
  *block.data = value;
  return handle;
}

int attributeSlot(int attribute) {
  // Maps 500, 501 and 502 to slots 0, 1 and 2; any other attribute gives -1 and is not saved.
  return attribute >= 500 && attribute <= 502 ? attribute - 500 : -1;
}

int32_t savePictureFlag(KelPicture* picture) {
  // Returns the current flag and then sets the live flag to 1.
  const int32_t flag = int32_t(kelcall::picture(picture, KelPicGetFlag));
  kelcall::picture(picture, KelPicSetFlag, 1);
  return flag;
}

void swapPictureFlag(KelPicture* picture, int32_t* saved) {
  // Example: with live flag 1 and saved 0, the flag becomes 0 and saved becomes 1. With a live
  // flag of 0, the flag becomes 1 whatever saved holds.
  const int32_t current = int32_t(kelcall::picture(picture, KelPicGetFlag));
  kelcall::picture(picture, KelPicSetFlag, current ? *saved : 1);
  *saved = current;
}

KELHANDLE saveState(KelPicture* picture, const _UndoParam& param, ActionRecord* record) {
  // Returns 0 for an unknown type or when nothing can be saved; BuildAction then drops the action.
  switch (param.type) {
    case 1: {
      const int slot = attributeSlot(int(param.argumentA));
      // Attributes outside 500 to 502 are refused.
      if (slot < 0) return 0;
      AttributeState state{picture, int32_t(param.argumentA), {0, 0, 0}};
      getProperty(picture, KelPicGetAttribute, state.attribute, &state.saved[slot], 4);
      return newBlock(state);
    }
    case 2: {
      auto* layerObject = reinterpret_cast<KelObj*>(param.argumentA);
      if (!layerObject) return 0;
      // Set before newBlock, so it is set even when the block fails; the record is freed in that
      // case.
      record->layer = layerObject;
      LayerAttributeState state{};
      state.picture = picture;
      for (int i = 0; i < 4; ++i) {
        // argumentB picks at most one of the four attributes, and the value 1 saves the name
        // instead.
        if (param.argumentB == kLayerAttributeIds[i]) {
          state.savedFlags[i] = 1;
          state.savedValues[i] = layer(layerObject, kLayerAttributes[i][1]);
        }
      }
      if (param.argumentB == 1) {
        state.nameSaved = 1;
        // The size passed is in bytes: 520 for the 260 WCHARs.
        layer(layerObject, KelLayGetName, sizeof state.name, state.name);
      }
      state.pictureFlag = savePictureFlag(picture);
      return newBlock(state);
    }
    case 3:
    case 4:
    case 5:
    case 6: {
      LayerState state{picture,
                       nullptr,
                       0,
                       int32_t(param.argumentA),
                       int32_t(param.argumentB),
                       int32_t(param.argumentA),
                       0};
      // A removal retains the layer still at index, so the caller must push before taking the
      // layer out.
      if (param.type == 4) {
        state.held = layerAt(picture, state.index);
        if (!state.held) return 0;
        Kel0Retain(state.held);
      } else if (param.type == 5) {
        // A replace either takes over the layer handed in argumentB or, when none is handed, keeps
        // a copy of the layer at index.
        state.held = param.argumentB ? reinterpret_cast<KelObj*>(param.argumentB)
                                     : Kel0CopyObject(layerAt(picture, state.index));
        if (!state.held) return 0;
      }
      state.pictureFlag = savePictureFlag(picture);
      const KELHANDLE handle = newBlock(state);
      if (!handle && state.held)
        Kel0Release(state.held);  // retained, copied or handed over: ours to drop
      return handle;
    }
    case 15:
      return newBlock(TurnState{picture, int32_t(param.argumentA)});
    default:
      return 0;
  }
}

void swapAttribute(AttributeState* s) {
  // Example: for attribute 500 with saved 0 and live 1, the picture gets 0 and saved becomes 1, so
  // running again redoes the change.
  const int slot = attributeSlot(s->attribute);
  if (slot < 0) return;
  int32_t current = 0;
  getProperty(s->picture, KelPicGetAttribute, s->attribute, &current, 4);
  setProperty(s->picture, KelPicSetAttribute, s->attribute, &s->saved[slot], 4);
  s->saved[slot] = current;
}

void swapLayerAttributes(LayerAttributeState* s, KelObj* layerObject) {
  for (int i = 0; i < 4; ++i) {
    if (!s->savedFlags[i]) continue;
    const intptr_t current = layer(layerObject, kLayerAttributes[i][1]);
    layer(layerObject, kLayerAttributes[i][0], s->savedValues[i]);
    // Attribute 10 is also written to the linked layer, when one exists.
    if (kLayerAttributeIds[i] == 10) {
      if (KelObj* linked = asObject(layer(layerObject, KelLayLinked)))
        layer(linked, KelLaySetAttr10, s->savedValues[i]);
    }
    s->savedValues[i] = current;
  }
  if (s->nameSaved) {
    WCHAR current[260] = {};
    layer(layerObject, KelLayGetName, sizeof current, current);
    // The length is in bytes and includes the terminator: two per character plus two.
    layer(layerObject, KelLaySetName, 2 * kelStrLen(s->name) + 2, s->name);
    // The previous name is kept for the next run; copying the whole buffer carries its terminator
    // along.
    memcpy(s->name, current, sizeof current);
  }
  swapPictureFlag(s->picture, &s->pictureFlag);
}

void swapLayers(ActionRecord* record, LayerState* s) {
  switch (record->type) {
    case 3:  // undoing an insert: take the layer out and keep it
      s->held = asObject(picture(s->picture, KelPicRemoveLayer, s->index));
      // The record now describes a removal, so the next run (the redo) puts the layer back.
      record->type = 4;
      break;
    case 4:  // undoing a removal: put the kept layer back
      picture(s->picture, KelPicInsertLayer, s->index, s->held);
      record->type = 3;
      break;
    case 5: {
      // The picture first takes the held layer's right and bottom as its size; then the live and
      // held layers trade places.
      const KelRect rect = layerRect(s->held);
      KelSize size{rect.right, rect.bottom};
      picture(s->picture, KelPicSetTurnedSize, &size);
      KelObj* current = asObject(picture(s->picture, KelPicRemoveLayer, s->index));
      picture(s->picture, KelPicInsertLayer, s->index, s->held);
      s->held = current;
      break;
    }
    case 6: {
      // Moves the layer from indexB to indexA, then swaps the indexes so the next run moves it
      // back.
      KelObj* moved = asObject(picture(s->picture, KelPicRemoveLayer, s->indexB));
      if (moved) picture(s->picture, KelPicInsertLayer, s->indexA, moved);
      std::swap(s->indexA, s->indexB);
      break;
    }
    default:
      return;
  }
  // The default case returns before this line, so only the four layer types swap the picture flag.
  swapPictureFlag(s->picture, &s->pictureFlag);
}

void runAction(ActionRecord* record) {
  // Locks the type's state block and applies that type's swap; a state that cannot be locked does
  // nothing.
  switch (record->type) {
    case 1: {
      Locked<AttributeState> state(record->state);
      if (state.data) swapAttribute(state.data);
      break;
    }
    case 2: {
      Locked<LayerAttributeState> state(record->state);
      if (state.data) swapLayerAttributes(state.data, record->layer);
      break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
      Locked<LayerState> state(record->state);
      if (state.data) swapLayers(record, state.data);
      break;
    }
    case 15: {
      Locked<TurnState> state(record->state);
      if (state.data) {
        // Example: a turn by 90 runs as 270 and stores 270, and the next run turns by 90 again.
        state.data->angle = 360 - state.data->angle;
        RotateAllLayers(state.data->picture, state.data->angle);
      }
      break;
    }
    default:
      break;
  }
}

void discardState(const ActionRecord& record) {
  // Only records that are type 4 or 5 at discard time release their held layer; the state block is
  // freed for every type.
  if (record.type == 4 || record.type == 5) {
    Locked<LayerState> state(record.state);
    if (state.data && state.data->held) Kel0Release(state.data->held);
  }
  kelHeapFree(0, record.state);
}

}  // namespace

CUndoManager::CUndoManager() = default;

CUndoManager::~CUndoManager() = default;

// Built when the library is loaded, gone when it is unloaded.
static CUndoManager g_undoManager;

CUndoManager* CUndoManager::Instance() { return &g_undoManager; }

int CUndoManager::Init(KelPicture* picture, int depth, int enable) {
  // Sets depth and enable on the picture's own history and always returns 1.
  kelcall::picture(picture, KelPicSetUndoDepth, depth);
  kelcall::picture(picture, KelPicEnableUndo, enable);
  return 1;
}

int CUndoManager::IsUndoEnable(KelPicture* picture) {
  return int(kelcall::picture(picture, KelPicIsUndoEnabled));
}

void CUndoManager::EnableUndo(KelPicture* picture, int enable) {
  kelcall::picture(picture, KelPicEnableUndo, enable);
}

int CUndoManager::CanUndo(KelPicture* picture) {
  return kelcall::picture(picture, KelPicUndoEntries, 0, nullptr) > 0 ? 1 : 0;
}

int CUndoManager::CanRedo(KelPicture* picture) {
  // A negative undo-list count means there is no history, so redo is refused.
  if (kelcall::picture(picture, KelPicUndoEntries, 0, nullptr) < 0) return 0;
  return kelcall::picture(picture, KelPicUndoEntries, 1, nullptr) > 0 ? 1 : 0;
}

// Does nothing; DoDone clears the history through KelPicClearUndo.
void CUndoManager::Clear(KelPicture*) {}

int CUndoManager::OnUndo(KelPicture* picture) {
  // Any result of 0 or more counts as success.
  return kelcall::picture(picture, KelPicUndo) >= 0 ? 1 : 0;
}

int CUndoManager::OnRedo(KelPicture* picture) {
  return kelcall::picture(picture, KelPicRedo) >= 0 ? 1 : 0;
}

void CUndoManager::PushUndo(KelPicture* picture, _UndoParam* param, int value) {
  if (!picture || !param) return;
  KelUndoEntry last{};
  // last receives the undo list's last entry. It stays zero, with a null step, on an empty
  // history.
  kelcall::picture(picture, KelPicUndoEntries, 0, &last);
  KelAction* action = BuildAction(picture, param, value);
  if (!action) return;
  // With no step to join the action starts one, so it is never dropped.
  if (param->newStep || !last.step)
    Kel0Call(action, KelIfUndoAction, KelActPushStep, picture);
  else
    Kel0Call(action, KelIfUndoAction, KelActJoinStep, last.step);
}

// A layer handed over with a replacement is the action's from the start, so
// it is released when no action comes of it.
static void dropHandedLayer(const _UndoParam& param) {
  if (param.type == 5 && param.argumentB) Kel0Release(reinterpret_cast<KelObj*>(param.argumentB));
}

// Returns null on every failure. By then the action and any blocks are released, and a layer
// handed for a replace is dropped.
KelAction* CUndoManager::BuildAction(KelPicture* picture, _UndoParam* param, int value) {
  if (!picture || !param) return nullptr;
  KelAction* action = Kel0CreateObj(KelTagUndoAction);
  if (!action) {
    dropHandedLayer(*param);
    return nullptr;
  }
  const KELHANDLE recordHandle = kelHeapAlloc(0, sizeof(ActionRecord), 0);
  Locked<ActionRecord> record(recordHandle);
  if (!record.data) {
    if (recordHandle) kelHeapFree(0, recordHandle);
    Kel0Release(action);
    dropHandedLayer(*param);
    return nullptr;
  }
  *record.data = ActionRecord{param->type, param->flag, value, nullptr, 0};
  record.data->state = saveState(picture, *param, record.data);
  // The record is unlocked by hand and data nulled before the free, so Locked's destructor does
  // not unlock a freed block. A failing saveState has already released a handed replace layer.
  if (!record.data->state) {
    kelHeapUnlock(0, recordHandle, 0);
    record.data = nullptr;
    kelHeapFree(0, recordHandle);
    Kel0Release(action);
    return nullptr;
  }
  const KelUndoBinding binding{recordHandle, param->flag, &CUndoManager::UndoActionCallback, -100};
  Kel0Call(action, KelIfUndoAction, KelActBind, picture, &binding);
  return action;
}

void CUndoManager::GetLastUndoFlag(KelPicture* picture, int* flag, int which) {
  if (!picture || !flag) return;
  KelUndoEntry entry{};
  // which 1 asks the undo list (0) and which 0 the redo list (1). entry stays zero, and flag 0,
  // when the list gives nothing.
  kelcall::picture(picture, KelPicUndoEntries, which ? 0 : 1, &entry);
  *flag = entry.flag;
}

int CUndoManager::UndoActionCallback(KelAction* action, uint32_t recordHandle, int operation) {
  // Returns 1 only for a null action, a zero handle or a record that cannot be locked. Every other
  // case returns 0, including operations it ignores.
  if (!action || !recordHandle) return 1;
  Locked<ActionRecord> record(recordHandle);
  if (!record.data) return 1;
  if (operation == KelUndoUndo || operation == KelUndoRedo) {
    // Undo and redo run the same swap because each swap leaves the opposite state saved.
    runAction(record.data);
  } else if (operation == KelUndoDiscard) {
    discardState(*record.data);
    // Unlocked and nulled before the free so Locked's destructor does not touch freed memory; the
    // action's reference is dropped last.
    kelHeapUnlock(0, recordHandle, 0);
    record.data = nullptr;
    kelHeapFree(0, recordHandle);
    Kel0Release(action);
  }
  return 0;
}
