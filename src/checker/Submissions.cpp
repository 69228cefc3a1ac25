// SPDX-License-Identifier: GPL-3.0-or-later
#include "Submissions.h"

#include "Archive.h"
#include "FileFailure.h"
#include "PosixFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace zindel {

namespace {

bool EndsWithNoCase(const std::string& name, std::string_view ending) {
    if (name.size() <= ending.size())
        return false;
    return std::equal(
        ending.begin(), ending.end(), name.end() - std::ssize(ending),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool IsProgram(const std::string& name) {
    return EndsWithNoCase(name, ".zdl");
}

bool IsZip(const std::string& name) {
    return EndsWithNoCase(name, ".zip");
}

// What a Mac's archiver puts beside each file ("__MACOSX/", "._NAME"): resource forks, never a
// submission, and never in the platform's own download.
bool IsMacMetadata(const std::string& name) {
    return name == "__MACOSX" || name.starts_with("._");
}

std::string Joined(std::vector<std::string>::const_iterator first,
                   std::vector<std::string>::const_iterator last) {
    std::string text;
    for (auto part = first; part != last; ++part)
        text += (text.empty() ? "" : "/") + *part;
    return text;
}

// "NAME_NUMBER_assignsubmission_PLUGIN" and what follows it. The platform turns "_" in names
// into blanks, so the number is what stands between the last "_" and the plugin's word.
std::optional<std::pair<PlatformName, std::string>> Split(const std::string& text) {
    static const std::string kMark = "_assignsubmission_";
    const auto mark = text.find(kMark);
    if (mark == std::string::npos)
        return std::nullopt;
    const auto underscore = text.rfind('_', mark - 1);
    if (underscore == std::string::npos || underscore == 0 || underscore + 1 == mark)
        return std::nullopt;
    PlatformName found{text.substr(0, underscore),
                       text.substr(underscore + 1, mark - underscore - 1), ""};
    if (!std::all_of(found.number.begin(), found.number.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto plugin = mark + kMark.size();
    const auto first = plugin;
    while (plugin < text.size() && ((text[plugin] >= 'a' && text[plugin] <= 'z') ||
                                    (text[plugin] >= '0' && text[plugin] <= '9')))
        ++plugin;
    if (plugin == first)
        return std::nullopt;
    return std::pair{std::move(found), text.substr(plugin)};
}

class Finder {
public:
    Submissions Take() {
        Label();
        return std::move(found_);
    }

    void Argument(const std::string& argument) {
        struct stat st {};
        if (::stat(argument.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::set<std::pair<dev_t, ino_t>> seen{{st.st_dev, st.st_ino}};
            std::filesystem::path root(argument);
            const std::string own = (root.has_filename() ? root : root.parent_path()).filename();
            const auto participant = ParticipantFolder(own);
            Walk(root, {}, participant ? Register(*participant) : -1, seen);
        } else if (IsZip(argument)) {
            found_.inputs.push_back(argument);
            Archive(argument);
        } else {
            found_.inputs.push_back(argument);
            const auto flat = ParticipantFile(std::filesystem::path(argument).filename());
            const int participant = flat ? Register(*flat) : -1;
            Program({argument, argument, std::nullopt, participant, flat ? flat->file : ""});
        }
    }

private:
    int Register(const PlatformName& name) {
        const auto [at, added] = byNumber_.try_emplace(name.number, found_.participants.size());
        if (added)
            found_.participants.push_back(
                {name.name, name.number, name.name, {}, {}, found_.programs.size(), false});
        return static_cast<int>(at->second);
    }

    void Program(ProgramSource source) {
        if (source.participant >= 0)
            found_.participants[static_cast<std::size_t>(source.participant)].programs.push_back(
                found_.programs.size());
        found_.programs.push_back(std::move(source));
    }

    // Where a file lies: the participant whose folder or flat name holds it, and its name in
    // their submission.
    std::pair<int, std::string> Owner(const std::vector<std::string>& parts, int participant) {
        if (participant >= 0)
            return {participant, Joined(parts.begin(), parts.end())};
        for (auto part = parts.begin(); part + 1 < parts.end(); ++part)
            if (const auto folder = ParticipantFolder(*part))
                return {Register(*folder), Joined(part + 1, parts.end())};
        if (const auto flat = ParticipantFile(parts.back()))
            return {Register(*flat), flat->file};
        return {-1, ""};
    }

    // A file found in a folder or a ZIP file: a program, or something else a participant
    // handed in; anything else is not looked at.
    void Found(const std::vector<std::string>& parts, int participant, const std::string& label,
               const std::string& path, std::optional<std::string> content, const std::string& zip,
               bool link = false) {
        const auto [owner, file] = Owner(parts, participant);
        if (IsProgram(parts.back())) {
            Program({label, path, std::move(content), owner, file, link});
            return;
        }
        if (owner >= 0)
            found_.participants[static_cast<std::size_t>(owner)].others.push_back(file);
        if (!zip.empty() && IsZip(parts.back()))
            found_.warnings.push_back(zip + ": " + Joined(parts.begin(), parts.end()) +
                                      " ist selbst eine ZIP-Datei und wird nicht geöffnet; "
                                      "packen Sie sie aus und geben Sie den Ordner an");
    }

    // A folder that could not be read, or not to its end: named, and the check is incomplete.
    void Unreadable(const std::filesystem::path& folder, int error, int participant,
                    const std::string& what) {
        found_.warnings.push_back(folder.string() + ": " + what + " (" +
                                  FileFailure(FileErrorCode(error, folder.string()), Access::Read) +
                                  "), übersprungen");
        if (participant >= 0)
            found_.participants[static_cast<std::size_t>(participant)].unreadable = true;
        found_.complete = false;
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
                    found_.warnings.push_back(path.string() +
                                              ": führt zu einem Ordner, der schon durchsucht "
                                              "wird, übersprungen");
                } else {
                    int owner = participant;
                    if (owner < 0)
                        if (const auto folderName = ParticipantFolder(name))
                            owner = Register(*folderName);
                    Walk(path, owner == participant ? parts : std::vector<std::string>{}, owner,
                         seen);
                }
            } else {
                found_.inputs.push_back(path.string());
                Found(parts, participant, path.string(), path.string(), std::nullopt, "");
            }
            parts.pop_back();
        }
    }

    void Archive(const std::string& zip) {
        const auto mac = [](const std::vector<std::string>& path) {
            return std::any_of(path.begin(), path.end(), IsMacMetadata);
        };
        std::vector<ArchiveFile> files = ReadArchive(
            zip,
            [&](const std::vector<std::string>& path) {
                return IsProgram(path.back()) && !mac(path);
            },
            found_.warnings);
        std::erase_if(files, [&](const ArchiveFile& file) { return mac(file.path); });
        // In the order of their paths, as a folder's files come.
        std::stable_sort(
            files.begin(), files.end(),
            [](const ArchiveFile& a, const ArchiveFile& b) { return a.path < b.path; });
        for (ArchiveFile& file : files)
            Found(file.path, -1, zip + "/" + Joined(file.path.begin(), file.path.end()), zip,
                  std::move(file.content), zip, file.link);
    }

    // Results name a participant's program "NAME (FILE)", with the number after a name that
    // two participants share, as all do under blind marking.
    void Label() {
        std::map<std::string, int> named;
        for (const Participant& p : found_.participants)
            ++named[p.name];
        for (Participant& p : found_.participants)
            if (named[p.name] > 1)
                p.label = p.name + " " + p.number;
        for (ProgramSource& program : found_.programs)
            if (program.participant >= 0)
                program.label =
                    found_.participants[static_cast<std::size_t>(program.participant)].label +
                    " (" + program.file + ")";
    }

    Submissions found_;
    std::map<std::string, std::size_t> byNumber_;
};

} // namespace

std::optional<PlatformName> ParticipantFolder(const std::string& folder) {
    auto split = Split(folder);
    if (!split || (!split->second.empty() && split->second != "_"))
        return std::nullopt;
    return std::move(split->first);
}

std::optional<PlatformName> ParticipantFile(const std::string& file) {
    auto split = Split(file);
    if (!split || split->second.size() < 2 || split->second.front() != '_')
        return std::nullopt;
    split->first.file = split->second.substr(1);
    return std::move(split->first);
}

Submissions FindSubmissions(const std::vector<std::string>& arguments) {
    Finder finder;
    for (const std::string& argument : arguments) {
        try {
            finder.Argument(argument);
        } catch (const ArchiveError& e) {
            throw SubmissionError(e.what());
        }
    }
    return finder.Take();
}

} // namespace zindel
