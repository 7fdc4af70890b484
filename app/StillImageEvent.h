// A still image that the capture engine delivered on its own thread, carried
// to the camera page as a posted event that owns a copy of the bytes.
#pragma once

#include <QEvent>

class StillImageEvent : public QEvent {
 public:
  static const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 500);

  StillImageEvent(const void* bytes, int length);
  ~StillImageEvent() override;

  const char* buffer() const { return m_buffer; }
  int length() const { return m_length; }

 private:
  StillImageEvent(const StillImageEvent&) = delete;
  StillImageEvent& operator=(const StillImageEvent&) = delete;

  char* m_buffer = nullptr;
  int m_length = 0;
};
