// Telling regular files from named pipes, devices and sockets.
#pragma once

#include <QString>

namespace ingestfile {

// True when path names a regular file (also through links). Opening a named
// pipe for reading waits for a writer for good, so the workers and readers
// open nothing else.
bool isRegularFile(const QString& path);

}  // namespace ingestfile
