// The Win32 front end's file watch: ReadDirectoryChangesW on the file's folder with an event that
// the message loop waits for beside the input (MsgWaitForMultipleObjects), so that the program
// sleeps until the folder changes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Peer.h"

namespace lindavar::win32 {

class FolderWatch final : public FileWatchPeer {
 public:
  // Watches the folder of `ansi_path` for the entry of its name, listed in `watches` (which the
  // loop waits on) for as long as it lives; nullptr where the folder cannot be watched.
  static std::unique_ptr<FolderWatch> Make(const std::string& ansi_path,
                                           std::function<void()> changed,
                                           std::vector<FolderWatch*>& watches);
  ~FolderWatch() override;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Set when the folder changed.
  HANDLE event() const { return event_; }
  // The event is set: reads the names that changed, reports the file's among them, and waits on.
  void Signalled();

 private:
  FolderWatch(HANDLE folder, HANDLE event, std::wstring name, std::function<void()> changed,
              std::vector<FolderWatch*>& watches);
  bool Wait();

  HANDLE folder_;
  HANDLE event_;
  std::wstring name_;
  std::function<void()> changed_;
  std::vector<FolderWatch*>& watches_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;  // a read is under way, to be cancelled before the buffer goes
  // DWORD-aligned, as ReadDirectoryChangesW asks.
  std::vector<DWORD> buffer_ = std::vector<DWORD>(16 * 1024 / sizeof(DWORD));
};

}  // namespace lindavar::win32
