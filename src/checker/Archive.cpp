// SPDX-License-Identifier: GPL-3.0-or-later
// libzip, not libarchive: libzip gives every member's name in UTF-8 whatever the locale (and
// guesses CP437 for old archivers), reads only ZIP, and says plainly when a member is encrypted
// or its checksum is wrong; libarchive converts names through the current locale, which is "C"
// for a program that never sets one, and would mangle the umlauts in pupils' names.
#include "Archive.h"

#include "FileFailure.h"

#include <zip.h>

#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zindel {

namespace {

struct CloseArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct CloseMember {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Why libzip refused.
ArchiveFault FaultOf(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return ArchiveFault::NoZip;
    case ZIP_ER_MULTIDISK:
        return ArchiveFault::MultiDisk;
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
        return ArchiveFault::Truncated;
    case ZIP_ER_COMPNOTSUPP:
        return ArchiveFault::UnknownMethod;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return ArchiveFault::Encrypted;
    case ZIP_ER_MEMORY:
        return ArchiveFault::Memory;
    default:
        return ArchiveFault::Damaged;
    }
}

} // namespace

std::vector<ArchiveMember> ReadArchive(const std::string& path) {
    // libzip reads from the file what it needs, the directory and the members asked for, so a
    // download with videos beside the programs takes no memory for the videos; a regular file
    // is required, as a pipe or a device would be read for ever.
    int fd = -1;
    try {
        fd = OpenInput(path, "ZIP-Datei");
    } catch (const InputError& e) {
        throw ArchiveError(e.what());
    }
    char start[4] = {};
    const bool local = ::pread(fd, start, sizeof start, 0) == 4 &&
                       std::string_view(start, sizeof start) == "PK\x03\x04";
    int code = ZIP_ER_OK;
    std::unique_ptr<zip_t, CloseArchive> archive(zip_fdopen(fd, ZIP_RDONLY, &code));
    if (!archive) {
        ::close(fd); // libzip owns the descriptor only once it has opened the archive
        // The start of a ZIP file without its end: a download that broke off.
        if (code == ZIP_ER_NOZIP && local)
            code = ZIP_ER_EOF;
        throw ArchiveError(ArchiveRefusal(path, FaultOf(code)));
    }

    std::vector<ArchiveMember> members;
    std::size_t unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!raw)
            throw ArchiveError(ArchiveRefusal(path, ArchiveFault::Damaged));
        ArchiveMember member{raw, std::nullopt, false};
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        member.link = zip_file_get_external_attributes(archive.get(), static_cast<zip_uint64_t>(i),
                                                       0, &system, &attributes) == 0 &&
                      system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        if (member.link) {
            member.content.emplace();
        } else if (WantedMember(member.name)) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
                (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
                throw ArchiveError(MemberRefusal(path, member.name, ArchiveFault::Encrypted));
            std::unique_ptr<zip_file_t, CloseMember> file(
                zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
            if (!file)
                throw ArchiveError(MemberRefusal(
                    path, member.name, FaultOf(zip_error_code_zip(zip_get_error(archive.get())))));
            std::string content;
            char piece[64 * 1024];
            for (;;) {
                const zip_int64_t n = zip_fread(file.get(), piece, sizeof piece);
                if (n < 0)
                    throw ArchiveError(
                        MemberRefusal(path, member.name,
                                      FaultOf(zip_error_code_zip(zip_file_get_error(file.get())))));
                if (n == 0)
                    break;
                unpacked += static_cast<std::size_t>(n);
                if (content.size() + static_cast<std::size_t>(n) > kMostBytesPerFile)
                    throw ArchiveError(MemberTooLarge(path, member.name));
                if (unpacked > kMostBytesInAll)
                    throw ArchiveError(ArchiveTooLarge(path));
                content.append(piece, static_cast<std::size_t>(n));
            }
            member.content = std::move(content);
        }
        members.push_back(std::move(member));
    }
    return members;
}

} // namespace zindel
