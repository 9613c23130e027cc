// What the Windows file system leaves to a thread of its own, for those who must see it done.
#pragma once

namespace lindavar::platform {

// Waits until every replaced file's backup that a save queued for deletion is deleted (or could
// not be). A file system waits for this when it is destroyed; tests, before they look at a
// folder.
void FinishLateDeletes();

}  // namespace lindavar::platform
