#pragma once
// Whether another copy of the program is running: the copies that share one settings store see
// each other, whether they reach its file by a link or by the file's own path. A running copy holds
// a shared lock on a file beside the store's file (or, where none can be made there, or the store is
// refused as no plain file, in the user's private folder: $XDG_RUNTIME_DIR, else
// /tmp/quorvane-<uid>) for as long as its process lives; the system drops the lock when the process
// ends, however it ends (a crash or a kill included), so a copy that is gone never counts. Programs
// the copy launches do not inherit it.
#include <QByteArray>

namespace vb {

// True when another copy holds the lock now. Marks this copy as running (from then on other copies
// see it); calling it again tests afresh. Waits at most a second and a half for locks that others
// hold. When no lock file can be made, or it cannot be locked within that time (another program
// keeps it locked), nothing can be told and the answer is false, so the program still starts.
bool PrevInstance();

// The lock file beside the settings store in use, after any links in the store's place.
QByteArray InstanceLockPath();

} // namespace vb
