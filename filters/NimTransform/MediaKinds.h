// Format kinds of media subtypes and the video format blocks of the
// transform filter.
#pragma once

#include <streams.h>

#include <cstdlib>
#include <utility>

#include "FrameLayout.h"

namespace nim {

// The frame kind of a subtype (FrameKind), 0 for an unsupported one.
inline int SubtypeKind(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_RGB24) return FRAME_RGB24;
  if (subtype == MEDIASUBTYPE_RGB32) return FRAME_RGB32;
  if (subtype == MEDIASUBTYPE_YV12) return FRAME_YV12;
  if (subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_YUYV) return FRAME_YUY2;
  if (subtype == MEDIASUBTYPE_I420) return FRAME_I420;
  if (subtype == MEDIASUBTYPE_UYVY) return FRAME_UYVY;
  return 0;
}

// The compression code of an output bitmap header: 0 for RGB, else the
// subtype's own four-character code (the first field of its id).
inline DWORD CompressionOf(const GUID& subtype) {
  return IsRgbKind(SubtypeKind(subtype)) ? 0 : subtype.Data1;
}

// The bitmap header of a VIDEOINFOHEADER or VIDEOINFOHEADER2 block of the
// full size, else null.
inline BITMAPINFOHEADER* VideoBitmapHeader(const AM_MEDIA_TYPE* mt) {
  if (!mt->pbFormat) return nullptr;
  if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
  if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
  return nullptr;
}

// Sets the picture size of a video type whose frames changed size (signed
// height: negative for top-down RGB), with the image and sample size that
// go with it. When the size is the old one exchanged (a quarter turn), the
// rectangles are transposed and the picture aspect ratio exchanged too.
// False for a type without a bitmap header.
inline bool TurnVideoType(CMediaType* type, LONG width, LONG height) {
  BITMAPINFOHEADER* header = VideoBitmapHeader(type);
  if (!header) return false;
  const bool exchanged = header->biWidth == std::abs(height) && std::abs(header->biHeight) == width;
  header->biWidth = width;
  header->biHeight = height;
  header->biSizeImage = static_cast<DWORD>(std::abs(height)) *
                        static_cast<DWORD>(PaddedStride(width, header->biBitCount));
  type->SetSampleSize(header->biSizeImage);
  if (!exchanged) return true;
  auto transpose = [](RECT* r) { *r = RECT{r->top, r->left, r->bottom, r->right}; };
  if (type->formattype == FORMAT_VideoInfo2) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    transpose(&info->rcSource);
    transpose(&info->rcTarget);
    std::swap(info->dwPictAspectRatioX, info->dwPictAspectRatioY);
  } else {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
    transpose(&info->rcSource);
    transpose(&info->rcTarget);
  }
  return true;
}

}  // namespace nim
