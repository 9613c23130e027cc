// A shell for tests: a system folder and hosts path suffix of the test's choosing, and web
// addresses recorded instead of opened.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace lindavar::support {

class RecordingShell : public platform::Shell {
 public:
  struct Opened {
    std::string address;
    void* owner_window;
  };

  // SpecialFolderPath gives `system_folder` whatever it is asked for (the numbers asked are
  // recorded); HostsPathInSystemFolder gives `hosts_suffix`.
  RecordingShell(std::string system_folder, std::string hosts_suffix)
      : system_folder_(std::move(system_folder)), hosts_suffix_(std::move(hosts_suffix)) {}

  std::string SpecialFolderPath(int csidl) override {
    asked_folders_.push_back(csidl);
    return system_folder_;
  }
  std::string HostsPathInSystemFolder() override { return hosts_suffix_; }
  void OpenUrl(const std::string& address, void* owner_window) override {
    opened_.push_back({address, owner_window});
  }

  void set_system_folder(std::string folder) { system_folder_ = std::move(folder); }
  void set_hosts_suffix(std::string suffix) { hosts_suffix_ = std::move(suffix); }

  const std::vector<int>& asked_folders() const { return asked_folders_; }
  const std::vector<Opened>& opened() const { return opened_; }
  void ClearOpened() { opened_.clear(); }

 private:
  std::string system_folder_;
  std::string hosts_suffix_;
  std::vector<int> asked_folders_;
  std::vector<Opened> opened_;
};

}  // namespace lindavar::support
