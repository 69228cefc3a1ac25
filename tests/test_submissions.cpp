// SPDX-License-Identifier: GPL-3.0-or-later
// Where programs come from: folders searched through, ZIP files read in memory, participants
// named by the learning platform's folders and files, and the bad input a teacher may meet.
#include "Archive.h"
#include "ClassFixture.h"
#include "Privileges.h"
#include "Submissions.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zindel;

namespace {

// Takes the labels in the order of s.programs, so comparing the result with a list checks the
// order of the programs as well as their texts.
std::vector<std::string> Labels(const Submissions& s) {
    std::vector<std::string> labels;
    for (const ProgramSource& p : s.programs)
        labels.push_back(p.label);
    return labels;
}

// A participant as a line: "name number | programs | others | before".
std::vector<std::string> Participants(const Submissions& s) {
    // Turns each participant into one string, so that a wrong field shows in the test output at
    // once. Empty lists leave nothing between the bars: Anna Schmidt with programs 0 and 1, no
    // other files and before 0 becomes "Anna Schmidt 1002 | 0 1 | | 0". The program numbers are
    // indices into s.programs, the order that Labels shows.
    std::vector<std::string> lines;
    for (const Participant& p : s.participants) {
        std::string line = p.name + " " + p.number + " |";
        for (const std::size_t program : p.programs)
            line += " " + std::to_string(program);
        line += " |";
        for (const std::string& other : p.others)
            line += " " + other;
        lines.push_back(line + " | " + std::to_string(p.before));
    }
    return lines;
}

// What the class gives in folders, as a ZIP file and as a flat download; the tests for the three
// forms share this list, so a change here changes what all of them demand. The last number counts
// the programs listed ahead of the participant: Ben has none himself but stands after Anna's two,
// hence 2, and Jörg stands after Anna's two and Chris's one, hence 3, which is also the index of
// his first program.
const std::vector<std::string> kClassParticipants = {
    "Anna Schmidt 1002 | 0 1 | | 0", "Ben Ölmez 1003 | | bildschirm.png | 2",
    "Chris Bauer 1004 | 2 | | 2",    "Emil Weber 1006 | | onlinetext.html | 3",
    "Jörg Müller 1001 | 3 4 | | 3",
};

// Runs f and returns the text of the SubmissionError it throws. Without an exception a fixed text
// comes back, which equals no expected message, so a missing refusal fails the comparison.
// Exceptions of other types pass through to the test framework.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const SubmissionError& e) {
        return e.what();
    }
    return "(nicht abgelehnt)";
}

} // namespace

// The name, a number of digits and the submission type are divided by underscores. A folder may
// end with one more underscore but with nothing after it, while a file must have its own name
// there. That name may hold underscores itself: "..._file_loesung_2.zdl" gives "loesung_2.zdl". An
// empty name, an empty number or a letter within the number means that nothing is found.
TEST(Submissions, PlatformNamesOfFoldersAndFiles) {
    const struct {
        std::string text;
        bool folder;
        std::string found; // "name|number|file", or "" for none
    } cases[] = {
        {"Jörg Müller_1001_assignsubmission_file", true, "Jörg Müller|1001|"},
        {"Jörg Müller_1001_assignsubmission_file_", true, "Jörg Müller|1001|"},
        {"Emil Weber_7_assignsubmission_onlinetext", true, "Emil Weber|7|"},
        {"Participant_123_assignsubmission_file", true, "Participant|123|"},
        {"Gruppe A-Anna_5_assignsubmission_file", true, "Gruppe A-Anna|5|"},
        {"Jörg Müller_1001_assignsubmission_file_x", true, ""},
        {"Jörg Müller_10a1_assignsubmission_file", true, ""},
        {"Jörg Müller__assignsubmission_file", true, ""},
        {"_1001_assignsubmission_file", true, ""},
        {"Jörg Müller_1001_assignsubmission_", true, ""},
        {"abgaben", true, ""},
        {"Jörg Müller_1001_assignsubmission_file_loesung_2.zdl", false,
         "Jörg Müller|1001|loesung_2.zdl"},
        {"Emil Weber_7_assignsubmission_onlinetext_onlinetext.html", false,
         "Emil Weber|7|onlinetext.html"},
        {"Jörg Müller_1001_assignsubmission_file_", false, ""},
        {"Jörg Müller_1001_assignsubmission_file", false, ""},
        {"loesung.zdl", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag decides which rule applies to the text: "Jörg
        // Müller_1001_assignsubmission_file_" is a participant as a folder and nothing as a file,
        // since no file name follows. A result without a value is compared as the empty string.
        const auto found = c.folder ? ParticipantFolder(c.text) : ParticipantFile(c.text);
        EXPECT_EQ(found ? found->name + "|" + found->number + "|" + found->file : "", c.found);
    }
}

// Programs are ordered by participant and then by their path within the participant's folder, so
// loesung.zdl comes before versuch/alt.ZDL. The label shows that inner path, which keeps programs
// in subfolders apart.
TEST(Submissions, AClassFolderNamesEachParticipantsPrograms) {
    TempDir dir;
    Unpack(ClassInFolders(), dir / "abgaben");
    const Submissions s = FindSubmissions({dir / "abgaben"});
    EXPECT_EQ(Labels(s), (std::vector<std::string>{
                             "Anna Schmidt (richtig.zdl)", "Anna Schmidt (zweit.zdl)",
                             "Chris Bauer (Programm&Text.zdl)", "Jörg Müller (loesung.zdl)",
                             "Jörg Müller (versuch/alt.ZDL)"}));
    // Index 4 is the program in the subfolder, where the two names differ: path leads to the file
    // on disk, while file starts below the participant's folder. No content is held for it, so
    // whoever needs the program has to read it from path.
    EXPECT_EQ(s.programs[4].path,
              dir / "abgaben/Jörg Müller_1001_assignsubmission_file/versuch/alt.ZDL");
    EXPECT_EQ(s.programs[4].file, "versuch/alt.ZDL");
    EXPECT_FALSE(s.programs[4].content);
    EXPECT_EQ(Participants(s), kClassParticipants);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_TRUE(s.complete);
}

// Both forms have to give the same labels, participants and bytes, so that a teacher gets the same
// result with or without unpacking.
TEST(Submissions, TheDownloadGivesWhatItsUnpackedFolderGives) {
    TempDir dir;
    Unpack(ClassInFolders(), dir / "abgaben");
    // The members go through Reversed before they are packed, yet the result must equal the
    // folder's: the order may not depend on how the archive lists its members.
    TempDir::Write(dir / "abgaben.zip", StoredZip(Reversed(ClassInFolders())));
    const Submissions folder = FindSubmissions({dir / "abgaben"});
    const Submissions zip = FindSubmissions({dir / "abgaben.zip"});
    EXPECT_EQ(Labels(zip), Labels(folder));
    EXPECT_EQ(Participants(zip), kClassParticipants);
    // This check ends the test on a wrong count, because the loop pairs the programs of the two
    // results by index.
    ASSERT_EQ(zip.programs.size(), 5u);
    for (std::size_t i = 0; i < zip.programs.size(); ++i) {
        SCOPED_TRACE(zip.programs[i].label);
        // For a program from a ZIP file, path names the archive itself and file alone says which
        // member is meant. The bytes come along in content, which must be there before it is
        // dereferenced below.
        EXPECT_EQ(zip.programs[i].path, dir / "abgaben.zip");
        EXPECT_EQ(zip.programs[i].file, folder.programs[i].file);
        ASSERT_TRUE(zip.programs[i].content);
        EXPECT_EQ(*zip.programs[i].content, TempDir::Read(folder.programs[i].path));
    }
    EXPECT_TRUE(zip.warnings.empty());
}

// Each form of the download is compared with what its plain ZIP file gives, in three variants:
// packed by MacPacked into a ZIP file, the same members unpacked, and the members of MacPacked
// with its other flag unpacked.
TEST(Submissions, WhatAMacAddsWhenItPacksTheDownloadAgainIsLeftOutSilently) {
    TempDir dir;
    for (const auto& members : {ClassInFolders(), ClassFlat()}) {
        // Only the form with folders has a slash in its first member's name. The word chosen here
        // keeps the files of the two rounds apart within the one temporary folder.
        const std::string form =
            members.front().name.find('/') == std::string::npos ? "flach" : "ordner";
        SCOPED_TRACE(form);
        TempDir::Write(dir / (form + ".zip"), StoredZip(members));
        TempDir::Write(dir / (form + "-mac.zip"), StoredZip(MacPacked(members, false)));
        Unpack(MacPacked(members, false), dir / (form + "-mac"));
        Unpack(MacPacked(members, true), dir / (form + "-stick"));
        const Submissions plain = FindSubmissions({dir / (form + ".zip")});
        // The plain result is the measure for the variants. Without this count, a search that
        // finds nothing anywhere would compare empty lists and pass.
        ASSERT_EQ(plain.programs.size(), 5u);
        for (const std::string& mac : {form + "-mac.zip", form + "-mac", form + "-stick"}) {
            SCOPED_TRACE(mac);
            const Submissions s = FindSubmissions({dir / mac});
            std::vector<std::string> files;
            for (const ProgramSource& p : s.programs)
                files.push_back(p.file);
            std::vector<std::string> plainFiles;
            for (const ProgramSource& p : plain.programs)
                plainFiles.push_back(p.file);
            EXPECT_EQ(files, plainFiles);
            EXPECT_EQ(Participants(s), Participants(plain));
            // Compared with an empty list instead of asking empty(), so that a failure prints the
            // warnings that were given.
            EXPECT_EQ(s.warnings, std::vector<std::string>{});
            EXPECT_TRUE(s.complete);
        }
    }
}

// Without subfolders alt.ZDL is just a file name and sorts before loesung.zdl, the reverse of the
// order in folders. The participants' lines stay the same nevertheless, as Jörg's programs still
// have the indices 3 and 4.
TEST(Submissions, AFlatDownloadNamesEachFileAfterItsOwner) {
    TempDir dir;
    TempDir::Write(dir / "flach.zip", StoredZip(ClassFlat()));
    const Submissions s = FindSubmissions({dir / "flach.zip"});
    EXPECT_EQ(Labels(s),
              (std::vector<std::string>{"Anna Schmidt (richtig.zdl)", "Anna Schmidt (zweit.zdl)",
                                        "Chris Bauer (Programm&Text.zdl)", "Jörg Müller (alt.ZDL)",
                                        "Jörg Müller (loesung.zdl)"}));
    EXPECT_EQ(Participants(s), kClassParticipants);
}

// The number enters the label only when the name alone is not enough: both programs here would
// otherwise be called "Participant (a.zdl)". In the class, where the names differ, the labels go
// without it.
TEST(Submissions, ANameThatParticipantsShareIsToldApartByTheirNumbers) {
    // Under blind marking every folder bears the same word instead of a name.
    TempDir dir;
    TempDir::Write(dir / "blind.zip",
                   StoredZip({{"Participant_17_assignsubmission_file/a.zdl", "inc"},
                              {"Participant_18_assignsubmission_file/a.zdl", "dec"}}));
    EXPECT_EQ(Labels(FindSubmissions({dir / "blind.zip"})),
              (std::vector<std::string>{"Participant 17 (a.zdl)", "Participant 18 (a.zdl)"}));
}

// The results follow the order of the arguments, so Jörg comes before Anna here. A participant's
// folder is recognised despite the slash at its end. A file given directly is judged by its own
// name alone: richtig.zdl is no platform name, so its label is the path as given, although the
// folder above it names Anna.
TEST(Submissions, AParticipantsOwnFolderOrFlatFileAsArgument) {
    TempDir dir;
    Unpack(ClassInFolders(), dir.Path());
    const Submissions s =
        FindSubmissions({dir / "Jörg Müller_1001_assignsubmission_file/",
                         dir / "Anna Schmidt_1002_assignsubmission_file_/richtig.zdl"});
    EXPECT_EQ(Labels(s), (std::vector<std::string>{"Jörg Müller (loesung.zdl)",
                                                   "Jörg Müller (versuch/alt.ZDL)",
                                                   dir / "Anna Schmidt_1002_assignsubmission_"
                                                         "file_/richtig.zdl"}));
}

TEST(Submissions, FoldersAreSearchedThroughInNameOrderWithAnyCaseOfTheExtension) {
    TempDir dir;
    // These members cover the rules of the search: c.zdl is a folder in spite of its extension and
    // has to be searched, notizen.txt has the wrong extension, and .zdl has nothing before the
    // extension; the last two are left out.
    Unpack({{"b.zdl", "1"},
            {"a/x.ZDL", "2"},
            {"a/tief/y.Zdl", "3"},
            {"notizen.txt", "4"},
            {"c.zdl/z.zdl", "5"},
            {".zdl", "6"}},
           dir / "klasse");
    // einzeln.txt is named directly, so it is taken whatever its extension. The test writes no
    // such file, and still no warning comes: finding the programs does not include opening them.
    const Submissions s = FindSubmissions({dir / "klasse", dir / "einzeln.txt"});
    EXPECT_EQ(Labels(s),
              (std::vector<std::string>{dir / "klasse/a/tief/y.Zdl", dir / "klasse/a/x.ZDL",
                                        dir / "klasse/b.zdl", dir / "klasse/c.zdl/z.zdl",
                                        dir / "einzeln.txt"}));
    EXPECT_TRUE(s.participants.empty());
    EXPECT_TRUE(s.warnings.empty());
}

// The link's target ".." counts from the folder the link is in, so klasse/unter/zurueck leads to
// klasse. Following it would find a.zdl again as unter/zurueck/a.zdl and then go round without
// end. The link is skipped with a warning, and the two programs are listed once.
TEST(Submissions, ALinkThatPointsBackUpIsNotFollowedAgain) {
    TempDir dir;
    Unpack({{"a.zdl", "1"}, {"unter/b.zdl", "2"}}, dir / "klasse");
    std::filesystem::create_directory_symlink("..", dir / "klasse/unter/zurueck");
    const Submissions s = FindSubmissions({dir / "klasse"});
    EXPECT_EQ(Labels(s),
              (std::vector<std::string>{dir / "klasse/a.zdl", dir / "klasse/unter/b.zdl"}));
    EXPECT_EQ(s.warnings, (std::vector<std::string>{
                              dir / "klasse/unter/zurueck" +
                              ": führt zu einem Ordner, der schon durchsucht wird, übersprungen"}));
}

// One folder is a participant's and one is not, as they are treated differently: both give a
// warning, but the participant has to stay in the list, marked as unreadable, so that the missing
// programs are not taken for a missing submission.
TEST(Submissions, AnUnreadableFolderIsReportedAndTheRestIsFound) {
    TempDir dir;
    Unpack({{"a.zdl", "1"},
            {"geheim/b.zdl", "2"},
            {"Jörg Müller_1001_assignsubmission_file/c.zdl", "3"}},
           dir / "klasse");
    ::chmod((dir / "klasse/geheim").c_str(), 0);
    ::chmod((dir / "klasse/Jörg Müller_1001_assignsubmission_file").c_str(), 0);
    const std::string geheim = dir / "klasse/geheim";
    const std::string joerg = dir / "klasse/Jörg Müller_1001_assignsubmission_file";
    // In a child without the privilege that lets root read any folder; each check a bit.
    const int failed = WithoutFilePrivileges([&] {
        const Submissions s = FindSubmissions({dir / "klasse"});
        const std::vector<std::string> warnings = {
            joerg + ": Ordner nicht lesbar (keine Leserechte), übersprungen",
            geheim + ": Ordner nicht lesbar (keine Leserechte), übersprungen"};
        // The bits stand for the labels (1), the warnings (2), a result that claims to be complete
        // (4) and the participant (8). A value of 6, for example, means wrong warnings and a
        // complete flag that should have been false.
        return (Labels(s) != std::vector<std::string>{dir / "klasse/a.zdl"}) |
               (s.warnings != warnings) << 1 | s.complete << 2 |
               (s.participants.size() != 1 || !s.participants[0].unreadable) << 3;
    });
    // Deliberately not an ASSERT: that would leave the test before the two modes are set back, and
    // a user other than root could not empty the folders when the temporary folder is removed.
    EXPECT_EQ(failed, 0);
    ::chmod(geheim.c_str(), 0755);
    ::chmod(joerg.c_str(), 0755);
}

// The limit on open files is what proves the claim: a walk that kept a descriptor for each level
// would run out of them long before the bottom of 40 nested folders.
TEST(Submissions, TheWalkHoldsOneFolderOpenAtATimeHoweverDeep) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "u" + std::to_string(i) + "/";
    Unpack({{deep + "a.zdl", "1"}, {"b.zdl", "2"}}, dir / "klasse");
    // In a child that keeps only its standard descriptors and may open three more.
    const pid_t pid = ::fork();
    // The child must leave through _exit. Returning from the test would run the destructor of its
    // copy of dir, which would clear away the folder the parent still uses, and would go on with
    // the remaining tests in a second process.
    if (pid == 0) {
        ::close_range(3, ~0u, 0);
        // The limit is one above the highest descriptor number allowed, so 6 permits 0 to 5: the
        // three standard ones and 3, 4 and 5, which the line above has freed.
        const rlimit few{6, 6};
        ::setrlimit(RLIMIT_NOFILE, &few);
        // Bits again: 1 for wrong labels, 2 for a warning, 4 for an incomplete result. Running out
        // of descriptors would show as a folder reported unreadable.
        const Submissions s = FindSubmissions({dir / "klasse"});
        ::_exit((Labels(s) != std::vector<std::string>{dir / "klasse/b.zdl",
                                                       dir / ("klasse/" + deep + "a.zdl")}) |
                !s.warnings.empty() << 1 | !s.complete << 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code has a meaning only after a normal end, so a child killed by a signal is caught
    // here first.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Names are resolved step by step: a/../../z.zdl goes into a, back to the top and then above it,
// so it lies outside. ./sub//ok2.zdl stays inside and is tidied to sub/ok2.zdl. Members that are
// left out do not spoil the rest of the archive.
TEST(Submissions, MembersOutsideTheArchiveAreLeftOutAndAZipInsideIsNamed) {
    TempDir dir;
    TempDir::Write(dir / "a.zip",
                   StoredZip({{"/etc/x.zdl", "1"},
                              {"../y.zdl", "2"},
                              {"a/../../z.zdl", "3"},
                              {"ok.zdl", "4"},
                              {"./sub//ok2.zdl", "5"},
                              {"Anna_5_assignsubmission_file/loesungen.zip", "PK"}}));
    const Submissions s = FindSubmissions({dir / "a.zip"});
    EXPECT_EQ(Labels(s),
              (std::vector<std::string>{dir / "a.zip/ok.zdl", dir / "a.zip/sub/ok2.zdl"}));
    const std::string zip = dir / "a.zip";
    EXPECT_EQ(s.warnings,
              (std::vector<std::string>{
                  zip + ": /etc/x.zdl läge außerhalb der ZIP-Datei und wird übergangen",
                  zip + ": ../y.zdl läge außerhalb der ZIP-Datei und wird übergangen",
                  zip + ": a/../../z.zdl läge außerhalb der ZIP-Datei und wird übergangen",
                  zip + ": Anna_5_assignsubmission_file/loesungen.zip ist selbst eine ZIP-Datei "
                        "und wird nicht geöffnet; packen Sie sie aus und geben Sie den Ordner "
                        "an"}));
    // The inner ZIP file still counts among Anna's other files, so she appears with something
    // handed in although she has no program. The 0 at the end says that the two programs of no
    // participant do not stand ahead of her.
    EXPECT_EQ(Participants(s), (std::vector<std::string>{"Anna 5 | | loesungen.zip | 0"}));
}

TEST(Submissions, NamesOfOldArchiversAreReadAsCodePage437) {
    TempDir dir;
    // In code page 437 the byte 0x94 is ö and 0x81 is ü; standing alone they would be ill-formed
    // UTF-8. A hex escape takes in every hex digit after it, so these literals work only because r
    // and l follow.
    TempDir::Write(dir / "alt.zip",
                   StoredZip({{"J\x94rg M\x81ller_7_assignsubmission_file/a.zdl", "inc"}}, false));
    EXPECT_EQ(Labels(FindSubmissions({dir / "alt.zip"})),
              (std::vector<std::string>{"Jörg Müller (a.zdl)"}));
}

// A ZIP file that cannot be used as a whole is refused with an exception and not with a warning,
// and the message starts with its path and says what to do. The archives are built first, one for
// each kind of mistake.
TEST(Submissions, BadZipFilesAreRefusedWithAClearMessage) {
    TempDir dir;
    // One byte above the bound for a single file, to meet the bound exactly. Zeros compress so
    // well that the file on disk stays small.
    const std::string zeros16(kMostBytesPerFile + 1, '\0');
    const std::string zeros15(15u << 20, '\0');
    std::vector<ZipMember> bomb;
    // Each member is below the 16 MiB allowed for one file, so only the sum can be refused: 17
    // members would be 255 MiB and pass, and the 18th brings it to 270 MiB, over the bound of 256.
    for (int i = 0; i < 18; ++i)
        bomb.push_back({"b" + std::to_string(i) + ".zdl", zeros15});
    ASSERT_TRUE(DeflatedZip(dir / "bombe.zip", bomb));
    ASSERT_TRUE(DeflatedZip(dir / "gross.zip", {{"a.zdl", "inc"}, {"gross.zdl", zeros16}}));
    ASSERT_TRUE(DeflatedZip(dir / "geheim.zip", {{"a.zdl", std::string(1000, 'x'), true}}));
    std::string varied; // so that any damage to the compressed data changes what comes out
    // A simple generator with a fixed start, so the text is the same in every run; unsigned
    // arithmetic wraps around by definition. The upper bits are used because the low ones repeat
    // after a few steps. Text this irregular cannot shrink to a few bytes, so the offset damaged
    // below lies well within the compressed data.
    for (unsigned x = 1; varied.size() < 20000; x = x * 1103515245u + 12345u)
        varied += static_cast<char>('a' + (x >> 16) % 26);
    ASSERT_TRUE(DeflatedZip(dir / "kaputt.zip", {{"a.zdl", varied}}));
    std::string damaged = TempDir::Read(dir / "kaputt.zip");
    // A byte in the middle of the compressed data, after the header, the name and its extras.
    const auto at = 30 + 5 + static_cast<unsigned char>(damaged[28]) + 40;
    // The offset adds the 30 bytes of the fixed header, the 5 of "a.zdl", the extra field's length
    // from byte 28 and 40 more: without an extra field it is 75. XOR with a value other than 0 is
    // certain to change the byte.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
    TempDir::Write(dir / "kaputt.zip", damaged);
    // The first half still begins like a ZIP file but lacks the directory that stands at the end.
    // It therefore gets the message about a broken download, unlike the web page in seite.zip,
    // which was no ZIP file to begin with.
    const std::string whole = StoredZip({{"a.zdl", "inc"}});
    TempDir::Write(dir / "halb.zip", whole.substr(0, whole.size() / 2));
    TempDir::Write(dir / "seite.zip", "<html>Sitzung abgelaufen</html>");
    const struct {
        std::string zip;
        std::string message;
    } cases[] = {
        {"seite.zip", ": die Datei ist keine ZIP-Datei; geben Sie den Download aller Abgaben an"},
        {"halb.zip", ": die Datei ist unvollständig; der Download ist wohl abgebrochen; laden Sie "
                     "die ZIP-Datei erneut herunter"},
        {"kaputt.zip", ": a.zdl ist beschädigt; laden Sie die ZIP-Datei erneut herunter"},
        {"geheim.zip", ": a.zdl ist verschlüsselt; packen Sie die ZIP-Datei mit ihrem Passwort "
                       "aus und geben Sie den Ordner an"},
        {"gross.zip", ": gross.zdl wäre entpackt größer als 16 MiB; so groß ist kein Programm, "
                      "die ZIP-Datei wird nicht geprüft"},
        {"bombe.zip", ": die Programme darin wären entpackt größer als 256 MiB; so viel gibt "
                      "keine Klasse ab, die ZIP-Datei wird nicht geprüft"},
        {"fehlt.zip", ": ZIP-Datei nicht lesbar: nicht gefunden"},
        // Neither is read at all: a pipe and a device could deliver bytes for ever.
        {"pipe.zip", ": ZIP-Datei nicht lesbar: keine gewöhnliche Datei (ein Gerät oder eine "
                     "Pipe)"},
        {"null.zip", ": ZIP-Datei nicht lesbar: keine gewöhnliche Datei (ein Gerät oder eine "
                     "Pipe)"},
    };
    // Opening a pipe for reading waits until someone writes, and nobody does here, so a reader
    // that opened it plainly would hang the test. null.zip is a link, so the kind of file has to
    // be judged after following it.
    ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "null.zip");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zip);
        // The program named first does not help: one bad ZIP file refuses the whole call, and no
        // partial result comes back.
        EXPECT_EQ(Message([&] {
                      FindSubmissions({dir / "a.zdl", dir / c.zip});
                  }),
                  dir / c.zip + c.message);
    }
}

TEST(Submissions, OnlyProgramsAreUnpackedSoAnEncryptedPictureDoesNoHarm) {
    TempDir dir;
    // The third field of a member asks for encryption. It is set for the picture alone; the same
    // field on a program makes geheim.zip above a refused archive.
    ASSERT_TRUE(DeflatedZip(dir / "a.zip", {{"Anna_5_assignsubmission_file/bild.png", "png", true},
                                            {"Anna_5_assignsubmission_file/a.zdl", "inc"}}));
    const Submissions s = FindSubmissions({dir / "a.zip"});
    ASSERT_EQ(s.programs.size(), 1u);
    EXPECT_EQ(s.programs[0].content, "inc");
    // The picture is known by its name without being unpacked, so it still appears among Anna's
    // other files.
    EXPECT_EQ(Participants(s), (std::vector<std::string>{"Anna 5 | 0 | bild.png | 0"}));
}
