// Writes a file whole or not at all: the bytes go to a temporary file
// beside it ("<name>.saving-XXXXXX"), which is synced and then renamed over
// it. A temporary file still unfinished when the process exits is removed
// on the way out: the display library may call exit() while another thread
// saves a photo to a slow card, and the half-written file would stay. A
// save holds a lock on its temporary file while it writes it; one killed
// mid-write leaves its file unlocked, and the next save into that folder
// removes it (only files so named, and only unlocked ones).
//
// A save through symbolic links writes the file at the end of their chain
// and keeps the links; a chain that loops, or ends at something that is no
// regular file (a FIFO, a device node), is refused. An existing file
// that this process may not write is refused ("not writable"), as a file
// opened for writing would be, though the rename could replace it. A
// refusal is false with a warning.
#pragma once

class QByteArray;
class QString;

bool writeWholeFile(const QString& path, const QByteArray& bytes);
