// The imaging platform's load block as the benchmarks fill it.
#pragma once

#include <KelCore.h>

namespace bench {

// A whole load, or one fitted into side x side.
inline KelLoadBlock kelLoadBlock(int mode, int side) {
  KelLoadBlock block{};
  block.size = 68;
  block.flags = 512;
  block.one = 1;
  block.mode = mode;
  block.width = side;
  block.height = side;
  block.fit = mode == KelLoadFitted ? 1 : 0;
  return block;
}

}  // namespace bench
