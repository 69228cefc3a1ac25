// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubmissionRules.h"

#include <algorithm>
#include <cctype>

namespace zindel {

namespace {

bool EndsWithNoCase(const std::string& name, std::string_view ending) {
    if (name.size() <= ending.size())
        return false;
    return std::equal(
        ending.begin(), ending.end(), name.end() - std::ssize(ending),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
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

// The folders and the name of a member, or nothing when it would lie outside the archive.
std::optional<std::vector<std::string>> MemberParts(std::string_view name) {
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

bool InMacMetadata(const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(), IsMacMetadata);
}

// Why a ZIP file or a member of it was refused, as a German clause.
std::string Why(ArchiveFault fault) {
    switch (fault) {
    case ArchiveFault::NoZip:
        return "ist keine ZIP-Datei";
    case ArchiveFault::MultiDisk:
        return "ist ein Teil einer mehrteiligen ZIP-Datei";
    case ArchiveFault::Truncated:
        return "ist unvollständig; der Download ist wohl abgebrochen";
    case ArchiveFault::UnknownMethod:
        return "ist mit einem unbekannten Verfahren gepackt";
    case ArchiveFault::Encrypted:
        return "ist verschlüsselt";
    case ArchiveFault::Memory:
        return "passt nicht in den Speicher";
    case ArchiveFault::Damaged:
        break;
    }
    return "ist beschädigt";
}

const std::string kAgain = "; laden Sie die ZIP-Datei erneut herunter";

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

bool IsProgramName(const std::string& name) {
    return EndsWithNoCase(name, ".zdl");
}

bool IsZipName(const std::string& name) {
    return EndsWithNoCase(name, ".zip");
}

bool IsMacMetadata(const std::string& name) {
    return name == "__MACOSX" || name.starts_with("._");
}

std::string ArchiveRefusal(const std::string& zip, ArchiveFault fault) {
    return zip + ": die Datei " + Why(fault) +
           (fault == ArchiveFault::NoZip ? "; geben Sie den Download aller Abgaben an" : kAgain);
}

std::string MemberRefusal(const std::string& zip, std::string_view member, ArchiveFault fault) {
    return zip + ": " + std::string(member) + " " + Why(fault) +
           (fault == ArchiveFault::Encrypted ? "; packen Sie die ZIP-Datei mit ihrem Passwort aus "
                                               "und geben Sie den Ordner an"
                                             : kAgain);
}

std::string MemberTooLarge(const std::string& zip, std::string_view member) {
    return zip + ": " + std::string(member) +
           " wäre entpackt größer als 16 MiB; so groß ist kein Programm, die ZIP-Datei wird "
           "nicht geprüft";
}

std::string ArchiveTooLarge(const std::string& zip) {
    return zip + ": die Programme darin wären entpackt größer als 256 MiB; so viel gibt keine "
                 "Klasse ab, die ZIP-Datei wird nicht geprüft";
}

std::string NotReadable(const std::string& path, const WholeInput& input) {
    return path + ": " + input.what + " nicht lesbar: ";
}

std::string TooLarge(const std::string& path, const WholeInput& input) {
    return NotReadable(path, input) + "größer als " + std::to_string(input.most >> 20) + " MiB";
}

bool WantedMember(std::string_view name) {
    if (name.ends_with('/'))
        return false;
    const auto parts = MemberParts(name);
    return parts && !parts->empty() && IsProgramName(parts->back()) && !InMacMetadata(*parts);
}

void SubmissionRules::GivenFile(const std::string& path, std::optional<std::string> content) {
    found_.inputs.push_back(path);
    const auto slash = path.find_last_of('/');
    const auto flat = ParticipantFile(slash == std::string::npos ? path : path.substr(slash + 1));
    const int participant = flat ? Register(*flat) : -1;
    Program({path, path, std::move(content), participant, flat ? flat->file : ""});
}

int SubmissionRules::GivenFolder(const std::string& name) {
    const auto participant = ParticipantFolder(name);
    return participant ? Register(*participant) : -1;
}

int SubmissionRules::Subfolder(const std::string& name, int owner) {
    if (owner >= 0)
        return owner;
    const auto folder = ParticipantFolder(name);
    return folder ? Register(*folder) : -1;
}

void SubmissionRules::FolderFile(const std::vector<std::string>& parts, int owner,
                                 const std::string& path, std::optional<std::string> content) {
    found_.inputs.push_back(path);
    Found(parts, owner, path, path, std::move(content), "");
}

void SubmissionRules::ListedFolder(const std::string& name, std::vector<ListedFile> files) {
    struct Entry {
        std::vector<std::string> parts; // below the folder
        ListedFile* file;
    };
    std::vector<Entry> entries;
    for (ListedFile& file : files) {
        std::vector<std::string> parts;
        for (std::string_view path = file.path; !path.empty();) {
            const auto slash = path.find('/');
            if (slash != 0)
                parts.emplace_back(path.substr(0, slash));
            path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        }
        if (!parts.empty() && parts.front() == name)
            parts.erase(parts.begin());
        if (!parts.empty() && !InMacMetadata(parts))
            entries.push_back({std::move(parts), &file});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.parts < b.parts; });
    const int root = GivenFolder(name);
    for (Entry& entry : entries) {
        int owner = root;
        std::size_t first = 0;
        for (std::size_t i = 0; i + 1 < entry.parts.size(); ++i) {
            const int inner = Subfolder(entry.parts[i], owner);
            if (inner != owner)
                first = i + 1;
            owner = inner;
        }
        FolderFile({entry.parts.begin() + static_cast<std::ptrdiff_t>(first), entry.parts.end()},
                   owner, entry.file->path, std::move(entry.file->content));
    }
}

void SubmissionRules::UnreadableFolder(const std::string& what, int owner) {
    found_.warnings.push_back(what);
    if (owner >= 0)
        found_.participants[static_cast<std::size_t>(owner)].unreadable = true;
    found_.complete = false;
}

void SubmissionRules::Archive(const std::string& zip, std::vector<ArchiveMember> members) {
    found_.inputs.push_back(zip);
    struct Member {
        std::vector<std::string> parts;
        ArchiveMember* member;
    };
    std::vector<Member> files;
    for (ArchiveMember& member : members) {
        if (member.name.ends_with('/'))
            continue;
        auto parts = MemberParts(member.name);
        if (!parts || parts->empty()) {
            found_.warnings.push_back(zip + ": " + member.name +
                                      " läge außerhalb der ZIP-Datei und wird übergangen");
            continue;
        }
        if (!InMacMetadata(*parts))
            files.push_back({std::move(*parts), &member});
    }
    // In the order of their paths, as a folder's files come.
    std::stable_sort(files.begin(), files.end(),
                     [](const Member& a, const Member& b) { return a.parts < b.parts; });
    for (Member& file : files)
        Found(file.parts, -1, zip + "/" + Joined(file.parts.begin(), file.parts.end()), zip,
              std::move(file.member->content), zip, file.member->link);
}

Submissions SubmissionRules::Take() {
    Label();
    return std::move(found_);
}

int SubmissionRules::Register(const PlatformName& name) {
    const auto [at, added] = byNumber_.try_emplace(name.number, found_.participants.size());
    if (added)
        found_.participants.push_back(
            {name.name, name.number, name.name, {}, {}, found_.programs.size(), false});
    return static_cast<int>(at->second);
}

void SubmissionRules::Program(ProgramSource source) {
    if (source.participant >= 0)
        found_.participants[static_cast<std::size_t>(source.participant)].programs.push_back(
            found_.programs.size());
    found_.programs.push_back(std::move(source));
}

// Where a file lies: the participant whose folder or flat name holds it, and its name in their
// submission.
std::pair<int, std::string> SubmissionRules::Owner(const std::vector<std::string>& parts,
                                                   int participant) {
    if (participant >= 0)
        return {participant, Joined(parts.begin(), parts.end())};
    for (auto part = parts.begin(); part + 1 < parts.end(); ++part)
        if (const auto folder = ParticipantFolder(*part))
            return {Register(*folder), Joined(part + 1, parts.end())};
    if (const auto flat = ParticipantFile(parts.back()))
        return {Register(*flat), flat->file};
    return {-1, ""};
}

// A file found in a folder or a ZIP file: a program, or something else a participant handed
// in; anything else is not looked at.
void SubmissionRules::Found(const std::vector<std::string>& parts, int participant,
                            const std::string& label, const std::string& path,
                            std::optional<std::string> content, const std::string& zip, bool link) {
    const auto [owner, file] = Owner(parts, participant);
    if (IsProgramName(parts.back())) {
        Program({label, path, std::move(content), owner, file, link});
        return;
    }
    if (owner >= 0)
        found_.participants[static_cast<std::size_t>(owner)].others.push_back(file);
    if (!zip.empty() && IsZipName(parts.back()))
        found_.warnings.push_back(zip + ": " + Joined(parts.begin(), parts.end()) +
                                  " ist selbst eine ZIP-Datei und wird nicht geöffnet; packen Sie "
                                  "sie aus und geben Sie den Ordner an");
}

// Results name a participant's program "NAME (FILE)", with the number after a name that two
// participants share, as all do under blind marking.
void SubmissionRules::Label() {
    std::map<std::string, int> named;
    for (const Participant& p : found_.participants)
        ++named[p.name];
    for (Participant& p : found_.participants)
        if (named[p.name] > 1)
            p.label = p.name + " " + p.number;
    for (ProgramSource& program : found_.programs)
        if (program.participant >= 0)
            program.label =
                found_.participants[static_cast<std::size_t>(program.participant)].label + " (" +
                program.file + ")";
}

} // namespace zindel
