// Temporary folders and exact file access for tests, on the system's own calls so that
// nothing converts line ends or file names behind our back.
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lindavar::support {

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and reads and writes files byte for byte. Paths stay ANSI
// strings at the surface and become fs::path through PathOf just before a system call; names come
// back through NameOf. A setup step that fails ends the process through Die, while questions about
// files answer with an empty list, nullopt or false. The destructor first lifts protections left
// by the test, then deletes the tree.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "test support: %s\n", what.c_str());
  std::abort();
}

#ifdef _WIN32
std::wstring Wide(const std::string& ansi) {
  // The conversion call treats a length of zero as an error, so empty text returns early.
  if (ansi.empty()) return {};
  // The first call only measures. As the length is given explicitly, n counts no terminator and
  // the string gets exactly the converted characters.
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return wide;
}

std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                      nullptr, nullptr);
  return ansi;
}

fs::path PathOf(const std::string& ansi) { return fs::path(Wide(ansi)); }
std::string NameOf(const fs::path& path) { return Ansi(path.filename().wstring()); }
#else
fs::path PathOf(const std::string& ansi) { return fs::path(ansi); }
std::string NameOf(const fs::path& path) { return path.filename().string(); }
#endif

// Makes everything below `root` removable: tests leave read-only files and folders behind.
void MakeRemovable(const fs::path& root) {
  std::error_code error;
#ifdef _WIN32
  // Windows refuses to delete a read-only file, so the attributes of the root and of each entry
  // are reset.
  SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
#else
  ::chmod(root.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // On POSIX, deleting an entry needs write and search permission on its folder, not on the
    // file. The mode is changed before the iterator steps on, since that step opens the folder.
    // Links are left alone because chmod would follow them to a target outside the tree.
    if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
  }
#endif
}

}  // namespace

#ifdef _WIN32
const char kPathSeparator = '\\';
#else
const char kPathSeparator = '/';
#endif

TempDir::TempDir() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) Die("no temporary folder: " + error.message());
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false for a name already taken, so another random one is tried. The
  // name needs 14 characters, 16 hex digits and a terminator, 31 of the 40 bytes.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "lindavar-test-%016llx",
                  static_cast<unsigned long long>(random()));
    fs::path candidate = base / name;
    if (fs::create_directory(candidate, error)) {
#ifdef _WIN32
      path_ = Ansi(candidate.wstring());
#else
      path_ = candidate.string();
#endif
      return;
    }
  }
  Die("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  fs::path root = PathOf(path_);
  MakeRemovable(root);
  std::error_code error;
  // Errors are dropped here: a destructor must not throw, and a leftover folder doesn't change the
  // test's result.
  fs::remove_all(root, error);
}

std::string TempDir::File(std::string_view name) const {
  std::string result = path_;
  result.push_back(kPathSeparator);
  // Tests write "a/b" on both systems; on Windows this gives the folder's path followed by \a\b.
  for (char c : name) result.push_back(c == '/' ? kPathSeparator : c);
  return result;
}

std::vector<std::string> TempDir::Names(std::string_view subfolder) const {
  return NamesIn(subfolder.empty() ? path_ : File(subfolder));
}

std::vector<std::string> NamesIn(const std::string& folder_path) {
  std::vector<std::string> names;
  std::error_code error;
  fs::path folder = PathOf(folder_path);
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    names.push_back(NameOf(it->path()));
  }
  // Directory order is unspecified, so sorting lets tests compare whole lists. A folder that
  // cannot be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late failure such as a full disk shows in the stream's state
  // only after this.
  out.close();
  if (!out) Die("cannot write " + path);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end doesn't set bad(), so an empty file gives an empty string and not nullopt.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool PathExists(const std::string& path) {
  std::error_code error;
  // Looks at the link itself, so a dangling link counts as existing, whereas IsDirectory follows
  // links.
  return fs::exists(fs::symlink_status(PathOf(path), error));
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(PathOf(path), error);
}

void MakeDirectory(const std::string& path) {
  std::error_code error;
  // An existing folder also returns false and so ends the process; the parent must already be
  // there.
  if (!fs::create_directory(PathOf(path), error)) Die("cannot create folder " + path);
}

}  // namespace lindavar::support
