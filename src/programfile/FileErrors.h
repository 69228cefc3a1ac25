// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zindel {

// The Win32 code that a file failure reports for an errno value: the one table of them, for
// the files of the system and for those a browser reads and writes. ENOENT is 2, the file;
// FileErrorCode tells a missing folder (3) where it has a path to look at.
int Win32FileCode(int error);

} // namespace zindel
