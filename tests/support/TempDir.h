// A temporary folder for one test, removed with everything in it at the end, and exact byte
// access to the files in it. Paths are in the system's ANSI code page, as the platform takes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar::support {

// '\\' on Windows, '/' elsewhere.
extern const char kPathSeparator;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // The path of `name` inside the folder ("a", or "a/b" with the platform's separator).
  std::string File(std::string_view name) const;

  // The names in the folder (or one of its subfolders), sorted, without "." and "..".
  std::vector<std::string> Names(std::string_view subfolder = "") const;

 private:
  std::string path_;
};

// Writes exactly `bytes` to the file, creating or cutting it. Aborts the test program on failure.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The file's exact bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// The names in any folder, sorted, without "." and "..".
std::vector<std::string> NamesIn(const std::string& folder);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeDirectory(const std::string& path);

}  // namespace lindavar::support
