// Output control of the transform filter: frame events, the deliver
// switch, timestamp modes and snapshots of the last frame.
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include <windows.h>

#include "FrameConverter.h"
#include "FrameLayout.h"
#include "FrameTransformFilter.h"
#include "Rotation.h"

namespace {

// buildSnapshot looks for a stored frame up to kSnapshotWaits + 1 times, sleeping kSnapshotWaitMs
// between looks, so a caller waits about 10 × 100 ms = 1 s before E_FAIL.
constexpr int kSnapshotWaits = 10;
constexpr int kSnapshotWaitMs = 100;

}  // namespace

// Stored atomically; postFrameEvent reads it on the streaming thread and posts nothing while it is
// 0.
STDMETHODIMP CFrameTransformFilter::SetFrameEventCode(long code) {
  m_eventCode = code;
  return S_OK;
}

// Callback and user are written together under the settings lock, so TakeSnapshot always reads a
// matching pair.
STDMETHODIMP CFrameTransformFilter::SetSnapshotCallback(FrameSnapshotCallback callback,
                                                        LONG_PTR user) {
  CAutoLock locker(&m_settingsLock);
  m_snapshotCallback = callback;
  m_snapshotUser = user;
  return S_OK;
}

// While off, storeFrame copies nothing and buildSnapshot fails at once; a frame stored earlier is
// kept.
STDMETHODIMP CFrameTransformFilter::EnableSnapshot(BOOL on) {
  CAutoLock locker(&m_settingsLock);
  m_snapshotEnabled = on;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::TakeSnapshot() {
  std::vector<uint8_t> bitmap;
  const HRESULT hr = buildSnapshot(&bitmap);
  if (FAILED(hr)) return hr;
  FrameSnapshotCallback callback = nullptr;
  LONG_PTR user = 0;
  {
    CAutoLock locker(&m_settingsLock);
    callback = m_snapshotCallback;
    user = m_snapshotUser;
  }
  // The callback runs under the bitmap lock, so another TakeSnapshot cannot replace m_bitmapStore
  // while the callback reads it.
  CAutoLock locker(&m_bitmapLock);
  if (!m_bitmapStore.assign(bitmap.data(), bitmap.size())) return E_OUTOFMEMORY;
  if (callback) callback(m_bitmapStore.data(), static_cast<LONG>(m_bitmapStore.size()), 0, user);
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::GetSnapshot(HGLOBAL* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<uint8_t> bitmap;
  const HRESULT hr = buildSnapshot(&bitmap);
  if (FAILED(hr)) return hr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bitmap.size());
  if (!memory) return E_OUTOFMEMORY;
  void* bytes = GlobalLock(memory);
  std::memcpy(bytes, bitmap.data(), bitmap.size());
  GlobalUnlock(memory);
  // An input kind outside FRAME_RGB24..FRAME_UYVY frees the block and returns S_OK with *out left
  // null.
  if (m_inKind < nim::FRAME_RGB24 || m_inKind > nim::FRAME_UYVY) {
    GlobalFree(memory);
    return S_OK;
  }
  *out = memory;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetDeliver(BOOL on) {
  m_deliver = on;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetTimestampMode(BOOL keepTimes, BOOL restamp) {
  m_keepTimes = keepTimes;
  // Restamping needs kept times: keepTimes FALSE forces restamp FALSE. Both bases go back to
  // MAX_TIME so stampOutput starts a new sequence.
  m_restamp = keepTimes && restamp;
  m_lastClockTime = MAX_TIME;
  m_lastStamp = MAX_TIME;
  return S_OK;
}

void CFrameTransformFilter::storeFrame(IMediaSample* sample, int width, int height,
                                       int pendingTurn) {
  CAutoLock locker(&m_settingsLock);
  // A failed pointer, empty sample or failed copy returns before the size fields change, so a
  // previously stored frame keeps its matching width, height and turn.
  if (!m_snapshotEnabled) return;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return;
  const LONG length = sample->GetActualDataLength();
  if (length <= 0 || !m_frameStore.assign(data, static_cast<size_t>(length))) return;
  m_storedWidth = width;
  m_storedHeight = height;
  m_storedTurn = pendingTurn;
}

void CFrameTransformFilter::storeUnturnedFrame(IMediaSample* sample) {
  int turn = 0;
  {
    CAutoLock locker(&m_settingsLock);
    // With delivery off the frame skips orientYuy2, so a YUY2 turn is recorded and made when the
    // snapshot is built; other kinds are stored unturned.
    if (m_inKind == nim::FRAME_YUY2 && (m_rotation == 90 || m_rotation == 180 || m_rotation == 270))
      turn = m_rotation;
  }
  storeFrame(sample, m_inWidth, m_inHeight, turn);
}

namespace {

// A stored YUY2 frame turned as the stream would have turned it; false
// when it is too short for its size or cannot be turned.
bool turnStoredFrame(std::vector<uint8_t>* frame, int* width, int* height, int degrees) {
  // The stored YUY2 frame must hold at least stride × height bytes at 16 bits per pixel.
  const int stride = nim::PaddedStride(*width, 16);
  if (frame->size() < static_cast<size_t>(stride) * static_cast<size_t>(*height)) return false;
  nim::RotatedFrame turned;
  if (!nim::RotateYuy2(frame->data(), *width, *height, stride, degrees, &turned)) return false;
  // Width and height become the turned size, e.g. 640×480 turned by 90 becomes 480×640.
  frame->assign(turned.data, turned.data + static_cast<size_t>(turned.stride) * turned.height);
  *width = turned.width;
  *height = turned.height;
  nim::FreeRotatedFrame(&turned);
  return true;
}

}  // namespace

// A bottom-up 24-bit bitmap of the stored frame at its own picture size,
// converted with the own kernels. A stored frame too short for that size
// leaves the pixels black rather than read past it.
HRESULT CFrameTransformFilter::buildSnapshot(std::vector<uint8_t>* bitmap) {
  std::vector<uint8_t> frame;
  int width = 0, height = 0, turn = 0;
  for (int look = 0;; ++look) {
    {
      CAutoLock locker(&m_settingsLock);
      if (!m_snapshotEnabled) return E_FAIL;
      if (m_frameStore.size() > 0) {
        // The frame is copied out under the lock so the streaming thread can replace the store
        // while the bitmap is built.
        frame.assign(m_frameStore.data(), m_frameStore.data() + m_frameStore.size());
        width = m_storedWidth;
        height = m_storedHeight;
        turn = m_storedTurn;
        break;
      }
    }
    // Looks 0 to 10 sleep between them; the eleventh empty look gives E_FAIL.
    if (look == kSnapshotWaits) return E_FAIL;
    std::this_thread::sleep_for(std::chrono::milliseconds(kSnapshotWaitMs));
  }
  bool readable = true;
  if (turn != 0) {
    readable = turnStoredFrame(&frame, &width, &height, turn);
    // A failed quarter turn still exchanges the size, so the black bitmap has the turned shape.
    if (!readable && (turn == 90 || turn == 270)) std::swap(width, height);
  }

  const int rowStride = nim::PaddedStride(width, 24);
  const size_t pixelBytes = static_cast<size_t>(height) * static_cast<size_t>(rowStride);
  // Zero-filled, so pixels stay black when conversion is skipped below.
  bitmap->assign(sizeof(BITMAPINFOHEADER) + pixelBytes, 0);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  // A positive height makes the bitmap bottom-up.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixelBytes);
  std::memcpy(bitmap->data(), &header, sizeof(header));

  const size_t needed = nim::FrameSize(m_inKind, width, height);
  // A zero size for the kind, or a frame shorter than its size needs, skips conversion.
  if (readable && needed > 0 && needed <= frame.size())
    nim::ConvertFrame(m_inKind, nim::FRAME_RGB24, frame.data(), bitmap->data() + sizeof(header),
                      width, height, nim::BitsPerPixel(m_inKind), width, height, 24);
  return S_OK;
}
