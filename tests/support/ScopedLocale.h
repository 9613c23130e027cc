// The process's locale switched (every category) for one test and put back at the end of the
// scope, as the program's ANSI code page on POSIX follows it.
#pragma once

#include <clocale>
#include <string>

namespace lindavar::support {

// A Chinese locale whose code set is GBK: the ANSI code page 936 on POSIX. scripts/install-deps.sh
// makes it; a test skips where the machine lacks it.
inline constexpr const char* kGbkLocale = "zh_CN.GBK";

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when the machine has no such locale (the former one then stays).
  bool ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_ = false;
};

}  // namespace lindavar::support
