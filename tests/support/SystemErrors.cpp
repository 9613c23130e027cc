// The system error codes of SystemErrors.h.
#include "support/SystemErrors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#endif

namespace lindavar::support {

#ifdef _WIN32
// Maps five kinds of failure to the native code of the system being built for, so a test can
// script a fault without naming either system's constants.
unsigned long AccessDeniedCode() { return ERROR_ACCESS_DENIED; }
unsigned long DiskFullCode() { return ERROR_DISK_FULL; }
unsigned long FileNotFoundCode() { return ERROR_FILE_NOT_FOUND; }
unsigned long PathNotFoundCode() { return ERROR_PATH_NOT_FOUND; }
unsigned long IoErrorCode() { return ERROR_WRITE_FAULT; }
#else
unsigned long AccessDeniedCode() { return EACCES; }
unsigned long DiskFullCode() { return ENOSPC; }
unsigned long FileNotFoundCode() { return ENOENT; }
// ENOENT covers a missing folder too, so here this equals FileNotFoundCode().
unsigned long PathNotFoundCode() { return ENOENT; }
unsigned long IoErrorCode() { return EIO; }
#endif

}  // namespace lindavar::support
