// How long a test waits for an event it expects (a window shown, a message
// delivered, a worker's signal). A wait ends as soon as the event comes, so
// only a failing test pays the whole of it; it is long enough for a
// sanitizer build on a loaded 2-core machine, where what takes
// milliseconds alone can take seconds. Use it in place of QTRY_VERIFY's
// and QTRY_COMPARE's own 5 s.
#pragma once

namespace testsupport {

constexpr int kEventWaitMs = 60000;

// How long a real tool (ImageMagick, exiftool, ffmpeg...) may run that makes
// or reads a test's file. Writing a large fixture takes seconds of CPU time
// alone and many times that on a loaded 2-core machine; a tool still
// running after this is taken as hung. Well inside a test's own limit.
constexpr int kToolWaitMs = 300000;

}  // namespace testsupport
