// A file's labels beyond its owner and mode: its extended attributes, which hold its ACLs
// (system.posix_acl_access) and its SELinux context (security.selinux) among others, carried
// over to a file that is to take its place or to keep its bytes.
#pragma once

#include <string>

namespace lindavar::platform {

// Gives the file open as `to` exactly the labels of the file at `from`: each of `from`'s
// is set on `to`, and each that `to` has of its own (an ACL inherited from its folder's default
// ACL) is removed. The integrity measures of the content (security.ima, security.evm) are left
// to the kernel, which writes them for the new bytes. False, with errno set, when one could not
// be read, set or removed; a file system without extended attributes has none to copy.
bool CopyLabels(const std::string& from, int to);

}  // namespace lindavar::platform
