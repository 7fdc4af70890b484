// The pixels of an EXIF thumbnail given as a heap handle of a
// KelThumbnailDescriptor (attribute 10003).
#pragma once

#include <QImage>

#include <cstdint>

// The thumbnail upright, or a null image when the handle names no valid
// descriptor.
QImage kelThumbnailImage(uint32_t descriptorHandle);
