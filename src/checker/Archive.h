// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ZIP file read in memory: the names of the files in it, and the bytes of those asked for.
// Nothing is unpacked onto the disk.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

// A ZIP file that cannot be taken as a whole, with a German message that says what to do.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveFile {
    std::vector<std::string> path;      // the folders and the name, in UTF-8
    std::optional<std::string> content; // the bytes, for the files that were asked for
    bool link = false;                  // a symbolic link, whose target is not read
};

// Bounds on what unpacking may take, counted while unpacking, whatever sizes the archive
// declares: a ZIP bomb ends in an ArchiveError instead of filling the memory.
inline constexpr std::size_t kMostBytesPerFile = 16u << 20;
inline constexpr std::size_t kMostBytesInAll = 256u << 20;

// The files of the ZIP file at path (folder entries left out), in the archive's order, with the
// content of those whose path wanted picks. A file whose name is absolute or climbs out with
// ".." is left out and named in warnings. Throws ArchiveError when the file cannot be read, is no
// ZIP file or is damaged, or when a wanted file is encrypted or unpacks beyond a bound.
std::vector<ArchiveFile>
ReadArchive(const std::string& path,
            const std::function<bool(const std::vector<std::string>& path)>& wanted,
            std::vector<std::string>& warnings);

} // namespace zindel
