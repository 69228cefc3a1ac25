// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small class's submissions as a learning platform's download holds them, and the same
// unpacked: folders named after the participants, an umlaut, a subfolder, an upper-case
// extension, two programs of one pupil, a picture alone, an online text alone.
#include "TempDir.h"
#include "ZipFile.h"

#include <filesystem>
#include <string>
#include <vector>

inline std::string Pupil(const std::string& name) {
    return TempDir::Read(std::string(ZINDEL_DATA) + "/schueler/" + name);
}

// Folders with and without the "_" that older versions of the platform put at their end.
inline std::vector<ZipMember> ClassInFolders() {
    return {
        {"Anna Schmidt_1002_assignsubmission_file_/richtig.zdl", Pupil("richtig.zdl")},
        {"Anna Schmidt_1002_assignsubmission_file_/zweit.zdl", Pupil("richtig.zdl")},
        {"Ben Ölmez_1003_assignsubmission_file/bildschirm.png", "\x89PNG\r\n\x1A\n"},
        {"Chris Bauer_1004_assignsubmission_file/Programm&Text.zdl", Pupil("kein-programm.zdl")},
        {"Emil Weber_1006_assignsubmission_onlinetext/onlinetext.html", "<p>Ich war krank.</p>"},
        {"Jörg Müller_1001_assignsubmission_file/loesung.zdl", Pupil("null-falsch.zdl")},
        {"Jörg Müller_1001_assignsubmission_file/versuch/alt.ZDL", Pupil("endlos.zdl")},
    };
}

// The same without folders: each file's name after its owner's.
inline std::vector<ZipMember> ClassFlat() {
    return {
        {"Anna Schmidt_1002_assignsubmission_file_richtig.zdl", Pupil("richtig.zdl")},
        {"Anna Schmidt_1002_assignsubmission_file_zweit.zdl", Pupil("richtig.zdl")},
        {"Ben Ölmez_1003_assignsubmission_file_bildschirm.png", "\x89PNG\r\n\x1A\n"},
        {"Chris Bauer_1004_assignsubmission_file_Programm&Text.zdl", Pupil("kein-programm.zdl")},
        {"Emil Weber_1006_assignsubmission_onlinetext_onlinetext.html", "<p>Ich war krank.</p>"},
        {"Jörg Müller_1001_assignsubmission_file_alt.ZDL", Pupil("endlos.zdl")},
        {"Jörg Müller_1001_assignsubmission_file_loesung.zdl", Pupil("null-falsch.zdl")},
    };
}

// Writes the members as files under folder, as an unpacking program would.
inline void Unpack(const std::vector<ZipMember>& members, const std::string& folder) {
    for (const ZipMember& m : members) {
        const std::filesystem::path path = std::filesystem::path(folder) / m.name;
        std::filesystem::create_directories(path.parent_path());
        TempDir::Write(path, m.content);
    }
}

// The members in another order than their names', as the download need not sort them.
inline std::vector<ZipMember> Reversed(std::vector<ZipMember> members) {
    return {members.rbegin(), members.rend()};
}

// The members as a Mac packs them again: each with its resource fork, named "._" and its own
// name, under "__MACOSX/" in the ZIP file and, copied to a stick, beside the file itself.
inline std::vector<ZipMember> MacPacked(const std::vector<ZipMember>& members, bool beside) {
    const std::string fork("\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X        \x00\x02", 26);
    std::vector<ZipMember> packed;
    for (const ZipMember& m : members) {
        const auto slash = m.name.rfind('/') + 1; // 0 without a folder
        const std::string forkName = m.name.substr(0, slash) + "._" + m.name.substr(slash);
        packed.push_back({(beside ? "" : "__MACOSX/") + forkName, fork});
        packed.push_back(m);
    }
    return packed;
}
