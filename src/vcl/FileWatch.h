// A watch of one file for changes made by other programs: the front end tells it of the system's
// notifications, and it runs its event only while no handling runs, so that a change never lands
// in the middle of a handler, under a box or during a save. Without a front end nothing watches,
// and tests call Changed themselves.
#pragma once

#include <memory>
#include <string>

#include "vcl/Classes.h"

namespace lindavar {

class FileWatchPeer;

class TFileWatch : public TObject {
 public:
  TFileWatch();
  ~TFileWatch() override;
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  // Watches the file at `path` from now on, through the application's front end where one is
  // set; an empty path watches nothing.
  void SetPath(const std::string& path);
  const std::string& Path() const { return path_; }
  // Whether a front end watches the path.
  bool Watching() const { return peer_ != nullptr; }

  // The file may have changed.
  TNotifyEvent OnChange;

  // The system reported a change: OnChange runs inside the application's guard, at once when no
  // handling runs, else once the outermost one has ended; changes reported meanwhile run it once.
  void Changed();

 private:
  std::string path_;
  std::unique_ptr<FileWatchPeer> peer_;
};

}  // namespace lindavar
