// What another program does to the hosts file while Lindavar runs, for the tests of real faults:
// hold it open without sharing (a virus scanner, the search indexer, a backup tool), for a moment
// or for good, and the file marks of Windows.
#pragma once

#include <memory>
#include <string>

namespace lindavar::support {

// Holds the file open with no sharing from construction (on Windows; elsewhere files have no
// share modes and nothing is held) until ReleaseAfter's time has passed or Release is called.
class FileHolder {
 public:
  explicit FileHolder(const std::string& path);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  bool held() const;
  // Lets go on a thread of its own after `milliseconds`, while the test goes on.
  void ReleaseAfter(unsigned milliseconds);
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Windows file attributes (FILE_ATTRIBUTE_* values); 0 on other systems, where setting fails.
inline constexpr unsigned kAttributeReadOnly = 0x1;
inline constexpr unsigned kAttributeHidden = 0x2;
inline constexpr unsigned kAttributeSystem = 0x4;
inline constexpr unsigned kAttributeArchive = 0x20;
bool SetAttributes(const std::string& path, unsigned attributes);
unsigned Attributes(const std::string& path);

}  // namespace lindavar::support
