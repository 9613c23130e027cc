// The form's control tree and the application object: the guard around event handling, the
// default error box and the message box, shown by the front end or recorded without one.
#include "vcl/Forms.h"

#include <exception>
#include <unordered_set>

#include "vcl/SysUtils.h"

namespace lindavar {

namespace {

void AddDescendants(const TWinControl& parent, std::vector<TControl*>& out) {
  for (TControl* child : parent.Controls()) {
    out.push_back(child);
    if (const auto* win = dynamic_cast<const TWinControl*>(child)) AddDescendants(*win, out);
  }
}

// Counts what it stands for (a handling, a box, a wait) for as long as it runs, however it ends.
class CountedScope {
 public:
  explicit CountedScope(int& count) : count_(count) { ++count_; }
  ~CountedScope() { --count_; }
  CountedScope(const CountedScope&) = delete;
  CountedScope& operator=(const CountedScope&) = delete;

 private:
  int& count_;
};

}  // namespace

void TForm::SetClientSize(int width, int height) {
  if (width == client_width_ && height == client_height_) return;
  client_width_ = width;
  client_height_ = height;
  Notify(Change::kBounds);
}

std::vector<TControl*> TForm::AllControls() const {
  std::vector<TControl*> all;
  AddDescendants(*this, all);
  // Controls the form owns but that have no place in the tree (yet) belong to it as well.
  if (all.size() < owned_.size()) {
    const std::unordered_set<TControl*> placed(all.begin(), all.end());
    for (const auto& control : owned_) {
      if (!placed.contains(control.get())) all.push_back(control.get());
    }
  }
  return all;
}

TControl* TForm::FindControl(const std::string& name) const {
  for (TControl* control : AllControls()) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  if (widget_set_ != nullptr) widget_set_->TitleChanged(title_);
}

bool TApplication::DispatchInput(const std::function<void()>& handling) {
  if (Busy()) return false;
  const CountedScope busy(busy_);
  Dispatch(handling);
  return true;
}

bool TApplication::ModalWait(std::span<const WaitSource> sources, int timeout_ms) {
  if (widget_set_ == nullptr) return false;
  const CountedScope busy(busy_);
  return widget_set_->ModalWait(sources, timeout_ms);
}

void TApplication::Dispatch(const std::function<void()>& handling) {
  {
    const CountedScope scope(handling_);
    Guarded(handling);
  }
  if (handling_ > 0) return;
  // What waited for the handling to end runs now, one at a time, each handled in its turn.
  while (!after_handling_.empty()) {
    const std::function<void()> work = std::move(after_handling_.front().second);
    after_handling_.erase(after_handling_.begin());
    const CountedScope scope(handling_);
    Guarded(work);
  }
}

void TApplication::AfterHandling(const void* key, std::function<void()> work) {
  if (!Handling()) {
    Dispatch(work);
    return;
  }
  for (const auto& waiting : after_handling_) {
    if (waiting.first == key) return;
  }
  after_handling_.emplace_back(key, std::move(work));
}

void TApplication::CancelAfterHandling(const void* key) {
  std::erase_if(after_handling_, [key](const auto& waiting) { return waiting.first == key; });
}

void TApplication::Guarded(const std::function<void()>& handling) {
  try {
    handling();
  } catch (const Exception& error) {
    ShowException(error.Message());
  } catch (const std::exception& error) {
    ShowException(error.what());
  } catch (...) {
    // Not one of ours nor a standard one, but an error all the same: shown, never swallowed.
    ShowException(kUnknownErrorText);
  }
}

void TApplication::ShowException(const std::string& message) {
  std::string text = ErrorBoxText(message);
  if (widget_set_ != nullptr) {
    const CountedScope busy(busy_);
    widget_set_->ShowErrorBox(text);
  } else {
    recorded_.push_back(ShownBox{ShownBox::Kind::kError, std::move(text)});
  }
}

void TApplication::ShowMessageBox(const std::string& text) {
  if (widget_set_ != nullptr) {
    const CountedScope busy(busy_);
    widget_set_->ShowMessage(text);
  } else {
    recorded_.push_back(ShownBox{ShownBox::Kind::kMessage, text});
  }
}

int TApplication::Run(TForm& main_form) {
  if (widget_set_ == nullptr) return 1;  // nothing to show the form with
  return widget_set_->Run(main_form);
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace lindavar
