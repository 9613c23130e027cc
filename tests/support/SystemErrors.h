// System error codes under one name for both systems (errno values on POSIX, Win32 codes on
// Windows), for faults that tests inject into the file system.
#pragma once

namespace lindavar::support {

unsigned long AccessDeniedCode();  // EACCES / ERROR_ACCESS_DENIED
unsigned long DiskFullCode();      // ENOSPC / ERROR_DISK_FULL
unsigned long FileNotFoundCode();  // ENOENT / ERROR_FILE_NOT_FOUND
unsigned long PathNotFoundCode();  // ENOENT / ERROR_PATH_NOT_FOUND (the folder is missing)
unsigned long IoErrorCode();       // EIO / ERROR_WRITE_FAULT

}  // namespace lindavar::support
