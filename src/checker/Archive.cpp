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

// Why libzip refused, as a German clause.
std::string Why(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return "ist keine ZIP-Datei";
    case ZIP_ER_MULTIDISK:
        return "ist ein Teil einer mehrteiligen ZIP-Datei";
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
        return "ist unvollständig; der Download ist wohl abgebrochen";
    case ZIP_ER_COMPNOTSUPP:
        return "ist mit einem unbekannten Verfahren gepackt";
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return "ist verschlüsselt";
    case ZIP_ER_MEMORY:
        return "passt nicht in den Speicher";
    default:
        return "ist beschädigt";
    }
}

const std::string kAgain = "; laden Sie die ZIP-Datei erneut herunter";

// The folders and the name of a member, or nothing when it would lie outside the archive.
std::optional<std::vector<std::string>> Parts(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        (name.size() > 1 && name[1] == ':'))
        return std::nullopt;
    std::vector<std::string> parts;
    while (!name.empty()) {
        const auto slash = name.find_first_of("/\\");
        const std::string_view part = name.substr(0, slash);
        name.remove_prefix(slash == std::string_view::npos ? name.size() : slash + 1);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
    }
    return parts;
}

} // namespace

std::vector<ArchiveFile>
ReadArchive(const std::string& path,
            const std::function<bool(const std::vector<std::string>& path)>& wanted,
            std::vector<std::string>& warnings) {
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
        throw ArchiveError(
            path + ": die Datei " + Why(code) +
            (code == ZIP_ER_NOZIP ? "; geben Sie den Download aller Abgaben an" : kAgain));
    }

    std::vector<ArchiveFile> files;
    std::size_t unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!raw)
            throw ArchiveError(path + ": die Datei " + Why(ZIP_ER_INCONS) + kAgain);
        const std::string_view name(raw);
        if (name.ends_with('/'))
            continue;
        auto parts = Parts(name);
        if (!parts || parts->empty()) {
            warnings.push_back(path + ": " + std::string(name) +
                               " läge außerhalb der ZIP-Datei und wird übergangen");
            continue;
        }
        ArchiveFile file{std::move(*parts), std::nullopt, false};
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        file.link = zip_file_get_external_attributes(archive.get(), static_cast<zip_uint64_t>(i), 0,
                                                     &system, &attributes) == 0 &&
                    system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        if (file.link) {
            file.content.emplace();
        } else if (wanted(file.path)) {
            const auto where = path + ": " + std::string(name);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
                (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
                throw ArchiveError(where + " " + Why(ZIP_ER_NOPASSWD) +
                                   "; packen Sie die ZIP-Datei mit ihrem Passwort aus und geben "
                                   "Sie den Ordner an");
            std::unique_ptr<zip_file_t, CloseMember> member(
                zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
            if (!member)
                throw ArchiveError(where + " " +
                                   Why(zip_error_code_zip(zip_get_error(archive.get()))) + kAgain);
            std::string content;
            char piece[64 * 1024];
            for (;;) {
                const zip_int64_t n = zip_fread(member.get(), piece, sizeof piece);
                if (n < 0)
                    throw ArchiveError(where + " " +
                                       Why(zip_error_code_zip(zip_file_get_error(member.get()))) +
                                       kAgain);
                if (n == 0)
                    break;
                unpacked += static_cast<std::size_t>(n);
                if (content.size() + static_cast<std::size_t>(n) > kMostBytesPerFile)
                    throw ArchiveError(where + " wäre entpackt größer als 16 MiB; so groß ist "
                                               "kein Programm, die ZIP-Datei wird nicht geprüft");
                if (unpacked > kMostBytesInAll)
                    throw ArchiveError(path + ": die Programme darin wären entpackt größer als "
                                              "256 MiB; so viel gibt keine Klasse ab, die "
                                              "ZIP-Datei wird nicht geprüft");
                content.append(piece, static_cast<std::size_t>(n));
            }
            file.content = std::move(content);
        }
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace zindel
