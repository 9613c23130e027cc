// Extended attributes copied from one open file to another, exactly.
#include "platform/posix/FileLabels.h"

#include <errno.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar::platform {

namespace {

// The names of the file's extended attributes; false with errno set on a failure. A file system
// that has none gives an empty list.
template <class List>
bool NamesOf(List list_names, std::vector<std::string>& names) {
  names.clear();
  std::string list;
  for (;;) {
    const ssize_t size = list_names(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : list_names(list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
  }
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t end = list.find('\0', start);
    const std::size_t stop = end == std::string::npos ? list.size() : end;
    if (stop > start) names.emplace_back(list, start, stop - start);
    start = stop + 1;
  }
  return true;
}

bool ValueOf(const std::string& path, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got =
        size == 0 ? 0 : ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Measures of the bytes, not labels of the file: the old file's would not match the new bytes.
bool DescribesTheBytes(std::string_view name) {
  return name == "security.ima" || name == "security.evm";
}

}  // namespace

bool CopyLabels(const std::string& from, int to) {
  std::vector<std::string> wanted, present;
  auto list_from = [&from](char* list, std::size_t size) {
    return ::listxattr(from.c_str(), list, size);
  };
  auto list_to = [to](char* list, std::size_t size) { return ::flistxattr(to, list, size); };
  if (!NamesOf(list_from, wanted) || !NamesOf(list_to, present)) return false;
  std::erase_if(wanted, DescribesTheBytes);
  for (const std::string& name : present) {
    if (DescribesTheBytes(name) || std::find(wanted.begin(), wanted.end(), name) != wanted.end()) {
      continue;
    }
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  std::string value;
  for (const std::string& name : wanted) {
    if (!ValueOf(from, name, value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace lindavar::platform
