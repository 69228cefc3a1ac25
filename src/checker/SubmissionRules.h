// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules by which what a class handed in becomes programs and participants, whatever host
// gathered the files: the command line walks folders and reads ZIP files with libzip, the
// browser page hands over what the browser read. A file or folder that the learning platform
// names after a participant ("NAME_NUMBER_assignsubmission_file", flat as
// "NAME_NUMBER_assignsubmission_file_FILE") belongs to that participant.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

struct ProgramSource {
    std::string label;                  // how results name it: its path, or "NAME (FILE)"
    std::string path;                   // the file, or the ZIP file it lies in
    std::optional<std::string> content; // its bytes, when the host has read them
    int participant = -1;               // in Submissions::participants, or -1
    std::string file;                   // its name in the participant's submission
    bool link = false;                  // a symbolic link in a ZIP file, not a program
};

struct Participant {
    std::string name;
    std::string number;                // the platform's participant number
    std::string label;                 // the name, with the number when another has the name too
    std::vector<std::size_t> programs; // in Submissions::programs
    std::vector<std::string> others;   // what else was handed in
    std::size_t before = 0;            // how many programs come before the participant's first
    bool unreadable = false;           // a folder of theirs could not be read
};

struct Submissions {
    std::vector<ProgramSource> programs;
    std::vector<Participant> participants;
    std::vector<std::string> warnings; // German, one a line, for the standard error
    bool complete = true;              // no folder was left out for being unreadable
    std::vector<std::string> inputs;   // every file an argument names or a folder holds
};

// The participant that the platform names in a folder or a file name: the name, the number, and
// for a flat file the file's own name.
struct PlatformName {
    std::string name, number, file;
};
std::optional<PlatformName> ParticipantFolder(const std::string& folder);
std::optional<PlatformName> ParticipantFile(const std::string& file);

// A program by its name (".zdl" in any case), a ZIP file by its name (".zip").
bool IsProgramName(const std::string& name);
bool IsZipName(const std::string& name);
// What a Mac's archiver puts beside each file ("__MACOSX/", "._NAME"): resource forks, never a
// submission, and never in the platform's own download.
bool IsMacMetadata(const std::string& name);

// Bounds on what unpacking a ZIP file may take, counted by the host while it unpacks, whatever
// sizes the archive declares: a ZIP bomb is refused instead of filling the memory.
inline constexpr std::size_t kMostBytesPerFile = 16u << 20;
inline constexpr std::size_t kMostBytesInAll = 256u << 20;

// Why a ZIP file cannot be taken as a whole, and the German message that says what to do.
enum class ArchiveFault { NoZip, MultiDisk, Truncated, UnknownMethod, Encrypted, Memory, Damaged };
std::string ArchiveRefusal(const std::string& zip, ArchiveFault fault);
// The same for one member (its name as the archive gives it), and for the bounds.
std::string MemberRefusal(const std::string& zip, std::string_view member, ArchiveFault fault);
std::string MemberTooLarge(const std::string& zip, std::string_view member);
std::string ArchiveTooLarge(const std::string& zip);

// A file of the check that a host reads whole, by the word its messages name it with, with the
// most bytes it may have: far more than any task or class needs, and little beside the memory of
// a school's computer.
struct WholeInput {
    const char* what;
    std::size_t most;
};
inline constexpr WholeInput kTaskFile{"Aufgabendatei", 16u << 20};
inline constexpr WholeInput kWorksheetFile{"Bewertungstabelle", 64u << 20};
// The start of the message about such a file, "aufgabe.txt: Aufgabendatei nicht lesbar: ", and
// the whole message for one that is too large.
std::string NotReadable(const std::string& path, const WholeInput& input);
std::string TooLarge(const std::string& path, const WholeInput& input);

// A member of a ZIP file as the archive names it, with its bytes when they were read.
struct ArchiveMember {
    std::string name; // as the archive gives it, in UTF-8
    std::optional<std::string> content;
    bool link = false; // a symbolic link, whose target is not read
};

// Whether a host should read a member's bytes: a program, outside a Mac's metadata.
bool WantedMember(std::string_view name);

// Gathers the submissions, input by input, in the order the host gives them.
class SubmissionRules {
public:
    // A file given on its own, named by its path.
    void GivenFile(const std::string& path, std::optional<std::string> content);
    // A folder given: the participant its own name names, or -1; its files then come by
    // FolderFile, and each folder in it by Subfolder.
    int GivenFolder(const std::string& name);
    // A folder inside: the participant it belongs to, from the folder it lies in or its name.
    int Subfolder(const std::string& name, int owner);
    // A file in a folder: parts from below the folder that its owner's name names (or the
    // given folder), path the file as results name it, content its bytes where the host has
    // read them.
    void FolderFile(const std::vector<std::string>& parts, int owner, const std::string& path,
                    std::optional<std::string> content = std::nullopt);
    // A folder of owner that could not be read, or not to its end: named, and the check is
    // incomplete.
    void UnreadableFolder(const std::string& what, int owner);
    // A folder given as a browser lists it: its name, then each file by its path from that name
    // on ("klasse/NAME_1001_assignsubmission_file/x.zdl") with the bytes the host read. Taken as
    // the walk of a folder on the disk takes it: each level in the order of its names, a
    // participant's folder owning what lies in it, a Mac's entries not even listed.
    struct ListedFile {
        std::string path;
        std::optional<std::string> content;
    };
    void ListedFolder(const std::string& name, std::vector<ListedFile> files);
    // Everything in a ZIP file, in the archive's order; folder entries are left out, a member
    // whose name is absolute or climbs out with ".." is named in a warning.
    void Archive(const std::string& zip, std::vector<ArchiveMember> members);
    void Warn(std::string warning) { found_.warnings.push_back(std::move(warning)); }

    Submissions Take();

private:
    int Register(const PlatformName& name);
    void Program(ProgramSource source);
    std::pair<int, std::string> Owner(const std::vector<std::string>& parts, int participant);
    void Found(const std::vector<std::string>& parts, int participant, const std::string& label,
               const std::string& path, std::optional<std::string> content, const std::string& zip,
               bool link = false);
    void Label();

    Submissions found_;
    std::map<std::string, std::size_t> byNumber_;
};

} // namespace zindel
