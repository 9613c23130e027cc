// The file watch: its front end's peer, and its event held back while a handling runs.
#include "vcl/FileWatch.h"

#include "vcl/Forms.h"
#include "vcl/Peer.h"

namespace lindavar {

TFileWatch::TFileWatch() = default;

TFileWatch::~TFileWatch() {
  peer_.reset();
  Application().CancelAfterHandling(this);
}

void TFileWatch::SetPath(const std::string& path) {
  peer_.reset();
  path_ = path;
  WidgetSet* widget_set = Application().GetWidgetSet();
  if (path_.empty() || widget_set == nullptr) return;
  peer_ = widget_set->WatchFile(path_, [this] { Changed(); });
}

void TFileWatch::Changed() {
  Application().AfterHandling(this, [this] {
    if (OnChange) OnChange(this);
  });
}

}  // namespace lindavar
