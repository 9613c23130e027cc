// Another program's handle on the hosts file.
#include "support/OtherProgram.h"

#include <chrono>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lindavar::support {

#ifdef _WIN32
namespace {
// Holds a file open as a second program would, and reads and sets its Windows attributes. A
// FileHolder opens the file once in its constructor; the handle then lives in a State that the
// test's thread and an optional releasing thread share under one mutex. Each path goes through
// Wide, as the calls used here take UTF-16 names. Elsewhere than on Windows nothing is held and
// setting attributes reports failure.
std::wstring Wide(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return wide;
}
}  // namespace
#endif

struct FileHolder::State {
  std::mutex mutex;
  std::thread releaser;
#ifdef _WIN32
  HANDLE handle = INVALID_HANDLE_VALUE;
#endif
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
#ifdef _WIN32
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
#endif
  }
};

FileHolder::FileHolder(const std::string& path) : state_(std::make_unique<State>()) {
#ifdef _WIN32
  // The zero share mode makes other opens for reading or writing fail while the handle lives.
  // OPEN_EXISTING never creates the file: if it is missing, the handle stays INVALID_HANDLE_VALUE
  // and held() is false.
  state_->handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
  (void)path;
#endif
}

FileHolder::~FileHolder() {
  // The releasing thread uses a bare pointer to State, so it must end before state_ is freed.
  if (state_->releaser.joinable()) state_->releaser.join();
  state_->Release();
}

bool FileHolder::held() const {
#ifdef _WIN32
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->handle != INVALID_HANDLE_VALUE;
#else
  return false;
#endif
}

void FileHolder::ReleaseAfter(unsigned milliseconds) {
  State* state = state_.get();
  // Assigning over a thread that is still joinable ends the process, so a second call needs a
  // Release() in between.
  state_->releaser = std::thread([state, milliseconds] {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    state->Release();
  });
}

void FileHolder::Release() {
  if (state_->releaser.joinable()) state_->releaser.join();
  state_->Release();
}

bool SetAttributes(const std::string& path, unsigned attributes) {
#ifdef _WIN32
  return SetFileAttributesW(Wide(path).c_str(), attributes) != FALSE;
#else
  (void)path;
  (void)attributes;
  return false;
#endif
}

unsigned Attributes(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;
#else
  (void)path;
  return 0;
#endif
}

}  // namespace lindavar::support
