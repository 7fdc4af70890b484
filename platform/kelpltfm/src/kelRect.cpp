// Rectangle helpers.
#include "kelPltfm.h"

#include <algorithm>

namespace {

// A rectangle with no width or no height, an inverted one included, counts as empty.
bool isEmpty(const _KELRECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

int32_t kelRectUnion(_KELRECT* out, const _KELRECT* a, const _KELRECT* b) {
  if (!out) return 0;
  const _KELRECT none = {0, 0, 0, 0};
  // A null or empty input becomes the all-zero rectangle, so two empty inputs give an empty result
  // and 0.
  const _KELRECT first = (a && !isEmpty(*a)) ? *a : none;
  const _KELRECT second = (b && !isEmpty(*b)) ? *b : none;
  if (isEmpty(first)) {
    *out = second;
  } else if (isEmpty(second)) {
    *out = first;
  } else {
    *out = {std::min(first.left, second.left), std::min(first.top, second.top),
            std::max(first.right, second.right), std::max(first.bottom, second.bottom)};
  }
  return isEmpty(*out) ? 0 : 1;
}
