/*
 * Copies the bytes into a buffer the event owns and frees; a negative length counts as zero.
 */
#include "StillImageEvent.h"

#include <cstring>
#include <new>

StillImageEvent::StillImageEvent(const void* bytes, int length) : QEvent(kType), m_length(length) {
  if (length < 0) m_length = 0;
  m_buffer = new (std::nothrow) char[m_length > 0 ? m_length : 1];
  if (m_buffer && bytes && m_length > 0)
    std::memcpy(m_buffer, bytes, static_cast<size_t>(m_length));
}

StillImageEvent::~StillImageEvent() { delete[] m_buffer; }
