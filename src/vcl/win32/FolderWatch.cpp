// A folder's changes by name: the file written (its size or time of last write), replaced by a
// rename (ReplaceFileW and MoveFileExW, as this program saves), created or removed. One report
// reaches the program for all the names one read takes in.
#include "vcl/win32/FolderWatch.h"

#include <cstddef>
#include <cstring>

#include "platform/win32/Wide.h"

namespace lindavar::win32 {

namespace {

constexpr DWORD kChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

bool SameName(const std::wstring& a, const std::wstring& b) {
  // File names compare as the file system does, ignoring case.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Make(const std::string& ansi_path,
                                               std::function<void()> changed,
                                               std::vector<FolderWatch*>& watches) {
  const std::wstring path = platform::WideFromAnsi(ansi_path);
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return nullptr;
  const std::wstring folder = path.substr(0, separator + 1);
  HANDLE folder_handle = CreateFileW(
      folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder_handle == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    CloseHandle(folder_handle);
    return nullptr;
  }
  std::unique_ptr<FolderWatch> watch(new FolderWatch(
      folder_handle, event, path.substr(separator + 1), std::move(changed), watches));
  if (!watch->Wait()) return nullptr;
  return watch;
}

FolderWatch::FolderWatch(HANDLE folder, HANDLE event, std::wstring name,
                         std::function<void()> changed, std::vector<FolderWatch*>& watches)
    : folder_(folder),
      event_(event),
      name_(std::move(name)),
      changed_(std::move(changed)),
      watches_(watches) {
  overlapped_.hEvent = event_;
  watches_.push_back(this);
}

FolderWatch::~FolderWatch() {
  std::erase(watches_, this);
  // The read still pending must end before its buffer goes.
  if (pending_) {
    CancelIoEx(folder_, &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(folder_, &overlapped_, &ignored, TRUE);
  }
  CloseHandle(folder_);
  CloseHandle(event_);
}

bool FolderWatch::Wait() {
  ResetEvent(event_);
  const std::size_t bytes = buffer_.size() * sizeof(DWORD);
  pending_ = ReadDirectoryChangesW(folder_, buffer_.data(), static_cast<DWORD>(bytes), FALSE,
                                   kChanges, nullptr, &overlapped_, nullptr) != FALSE;
  return pending_;
}

void FolderWatch::Signalled() {
  DWORD got = 0;
  const bool read = GetOverlappedResult(folder_, &overlapped_, &got, FALSE) != FALSE;
  pending_ = false;
  // No names (the system's buffer overflowed) or a failed read: the file may be among them.
  bool ours = !read || got == 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
  for (DWORD at = 0; read && at + sizeof(FILE_NOTIFY_INFORMATION) <= got;) {
    FILE_NOTIFY_INFORMATION entry{};
    std::memcpy(&entry, bytes + at, sizeof(entry));
    const std::size_t name_at = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
    if (name_at + entry.FileNameLength > got) break;
    std::wstring name(entry.FileNameLength / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), bytes + name_at, entry.FileNameLength);
    if (SameName(name, name_)) ours = true;
    if (entry.NextEntryOffset == 0) break;
    at += entry.NextEntryOffset;
  }
  // Waits again before reporting: a change made while the report is handled is not missed.
  Wait();
  if (ours) changed_();
}

}  // namespace lindavar::win32
