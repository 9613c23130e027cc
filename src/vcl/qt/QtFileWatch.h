// The Qt front end's file watch: inotify on the file's folder, read through a QSocketNotifier in
// the Qt loop, so that the process sleeps until the folder changes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/Peer.h"

namespace lindavar::qt {

// Watches the folder of `path` for the entry of its name; nullptr where inotify refuses (no
// such folder, no watches left).
std::unique_ptr<FileWatchPeer> MakeFileWatch(const std::string& path,
                                             std::function<void()> changed);

}  // namespace lindavar::qt
