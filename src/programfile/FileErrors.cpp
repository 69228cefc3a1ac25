// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileErrors.h"

#include <cerrno>

namespace zindel {

int Win32FileCode(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ENOMEM:
        return 8; // not enough memory
    case EXDEV:
        return 17; // not the same device
    case ENXIO:
    case ENODEV:
        return 21; // device not ready
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case EEXIST:
        return 80; // file exists
    case EINVAL:
        return 87; // invalid parameter
    case EPIPE:
        return 109; // broken pipe
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case EFBIG:
        return 223; // file too large
    case EIO:
        return 1117; // device I/O error
    case ELOOP:
        return 1921; // name cannot be resolved
    default:
        return 31; // general failure
    }
}

} // namespace zindel
