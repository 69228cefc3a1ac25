// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ZIP file read in memory with libzip: the names of the members in it, and the bytes of the
// programs. Nothing is unpacked onto the disk.
#include "SubmissionRules.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zindel {

// A ZIP file that cannot be taken as a whole, with a German message that says what to do.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The members of the ZIP file at path, in the archive's order, with the content of those the
// rules want read (WantedMember) and an empty content for a link. Throws ArchiveError when the
// file cannot be read, is no ZIP file or is damaged, or when a wanted member is encrypted or
// unpacks beyond a bound (kMostBytesPerFile, kMostBytesInAll).
std::vector<ArchiveMember> ReadArchive(const std::string& path);

} // namespace zindel
