// SPDX-License-Identifier: GPL-3.0-or-later
#include "Submissions.h"

#include "Archive.h"
#include "FileFailure.h"
#include "PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace zindel {

namespace {

class FolderWalk {
public:
    explicit FolderWalk(SubmissionRules& rules) : rules_(rules) {}

    void Given(const std::filesystem::path& root, const struct stat& st) {
        std::set<std::pair<dev_t, ino_t>> seen{{st.st_dev, st.st_ino}};
        const std::string own = (root.has_filename() ? root : root.parent_path()).filename();
        Walk(root, {}, rules_.GivenFolder(own), seen);
    }

private:
    void Unreadable(const std::filesystem::path& folder, int error, int participant,
                    const std::string& what) {
        rules_.UnreadableFolder(
            folder.string() + ": " + what + " (" +
                FileFailure(FileErrorCode(error, folder.string()), Access::Read) +
                "), übersprungen",
            participant);
    }

    // The names in a folder, read to the end and the folder closed again, so that the walk
    // holds one folder open at a time however deep it goes.
    std::vector<std::string> Names(const std::filesystem::path& folder, int participant) {
        std::vector<std::string> names;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
        if (!dir) {
            Unreadable(folder, errno, participant, "Ordner nicht lesbar");
            return names;
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0)
                    Unreadable(folder, errno, participant, "Ordner nicht ganz lesbar, der Rest");
                return names;
            }
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !IsMacMetadata(name))
                names.push_back(name);
        }
    }

    void Walk(const std::filesystem::path& folder, std::vector<std::string> parts, int participant,
              std::set<std::pair<dev_t, ino_t>>& seen) {
        std::vector<std::string> names = Names(folder, participant);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::filesystem::path path = folder / name;
            parts.push_back(name);
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                if (!seen.insert({st.st_dev, st.st_ino}).second) {
                    rules_.Warn(path.string() +
                                ": führt zu einem Ordner, der schon durchsucht wird, übersprungen");
                } else {
                    const int owner = rules_.Subfolder(name, participant);
                    Walk(path, owner == participant ? parts : std::vector<std::string>{}, owner,
                         seen);
                }
            } else {
                rules_.FolderFile(parts, participant, path.string());
            }
            parts.pop_back();
        }
    }

    SubmissionRules& rules_;
};

} // namespace

Submissions FindSubmissions(const std::vector<std::string>& arguments) {
    SubmissionRules rules;
    for (const std::string& argument : arguments) {
        struct stat st {};
        if (::stat(argument.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            FolderWalk(rules).Given(argument, st);
        } else if (IsZipName(argument)) {
            try {
                rules.Archive(argument, ReadArchive(argument));
            } catch (const ArchiveError& e) {
                throw SubmissionError(e.what());
            }
        } else {
            rules.GivenFile(argument, std::nullopt);
        }
    }
    return rules.Take();
}

} // namespace zindel
