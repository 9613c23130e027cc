// A file's extended attributes as the tests read and set them, and POSIX ACLs in the form the
// kernel keeps them in (system.posix_acl_access), so that a test needs no ACL library.
#pragma once

#ifndef _WIN32

#include <sys/xattr.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

namespace lindavar::platform {

// Every extended attribute of the file, by name; empty when it has none or cannot be read.
inline std::map<std::string, std::string> LabelsOf(const std::string& path) {
  std::map<std::string, std::string> labels;
  std::string names(64 * 1024, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) return labels;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t start = 0; start < names.size();) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    std::string value(64 * 1024, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    labels[name] = value;
  }
  return labels;
}

inline bool SetLabel(const std::string& path, const std::string& name, const std::string& value) {
  return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// One entry of an ACL: a tag (kAclUser...), its permissions (4 read, 2 write, 1 run), and the
// user or group it names (for kAclUser and kAclGroup).
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id = 0xFFFFFFFF;
};
inline constexpr std::uint16_t kAclOwner = 0x01, kAclUser = 0x02, kAclOwningGroup = 0x04,
                               kAclGroup = 0x08, kAclMask = 0x10, kAclOthers = 0x20;

// The ACL as the kernel keeps it: version 2, then each entry, little-endian, sorted by tag.
inline std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// The permissions of the first entry with the tag, or -1.
inline int AclPermissions(const std::string& bytes, std::uint16_t tag) {
  for (std::size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if ((byte(at) | byte(at + 1) << 8) == tag) return byte(at + 2) | byte(at + 3) << 8;
  }
  return -1;
}

}  // namespace lindavar::platform

#endif  // _WIN32
