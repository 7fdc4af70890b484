// How long the engine's tests wait for what must come (a picture, an event,
// a file that grows, a recording that ends): what a sanitizer build on a
// busy two-core machine may need. A wait that runs out fails naming what
// did not come.
#pragma once

constexpr int kPatienceMs = 120000;
