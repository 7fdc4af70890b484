#include "KelThumbnail.h"

QImage kelThumbnailImage(uint32_t descriptorHandle) {
  (void)descriptorHandle;
  return QImage();
}
