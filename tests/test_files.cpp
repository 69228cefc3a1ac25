// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading through the real window, its dialogs driven without blocking.
#include "PipeWatch.h"
#include "ReferenceReader.h"
#include "TempDir.h"
#include "WindowFixture.h"

#include "Machine.h"
#include "ProgramFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <random>
#include <sys/stat.h>

using namespace zindel;

namespace {

// Drives saving and loading through the window's own buttons. Save and Load go through WithDialog,
// which registers an answer first and then clicks, so the dialog is filled in and closed while the
// click is being handled. SaveFailure and LoadFailure wrap the same path in CatchBox to collect
// the message box it ends with. Tests compare Texts() before and after to see whether the program
// in the window changed.
class FileTest : public WindowTest {
protected:
    // Runs action; the file dialog it opens confirms name, or is cancelled for a null name.
    // Gives the name the dialog offered when it opened.
    QString WithDialog(const std::function<void()>& action, const QString& name) {
        // Filled by reference from the answer below; it stays null if action opens no dialog.
        QString offered;
        AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
            // value(0) gives an empty string for an empty list, where indexing would fail.
            offered = dialog.selectedFiles().value(0);
            // Only a null QString cancels. An empty but non-null name would be typed and
            // confirmed.
            if (name.isNull()) {
                dialog.reject();
                return;
            }
            // Typed into the name field and confirmed, as a pupil does. Typing drops what the
            // file list had selected, the name the dialog offered among it.
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            for (auto* view : dialog.findChildren<QAbstractItemView*>())
                view->clearSelection();
            field->setText(name);
            // QFileDialog makes done() protected, so it is called through the public QDialog
            // interface. Going past accept() also skips the dialog's own checks: accept() would
            // step into a folder instead of closing, and the case that loads a folder would never
            // reach the program.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
        action();
        // An answer that met no dialog must not wait for the one a later call opens.
        DropDialogAnswers();
        return offered;
    }
    void Save(const QString& name) {
        WithDialog([&] { Button("SaveButton")->click(); }, name);
    }
    void Load(const QString& name) {
        WithDialog([&] { Button("LoadButton")->click(); }, name);
    }
    // The whole save runs inside CatchBox, because the message box appears while the button's
    // click is still being handled.
    ShownBox SaveFailure(const QString& name) {
        return CatchBox([&] { Save(name); });
    }
    ShownBox LoadFailure(const QString& name) {
        return CatchBox([&] { Load(name); });
    }
    // Covers the row number cells as well as instructions and operands, so a comparison notices a
    // change in any cell.
    QStringList Texts() {
        QStringList texts;
        for (int cell = 1; cell <= kCells; ++cell)
            texts << Cell(cell)->text();
        return texts;
    }
    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    TempDir dir;
};

// The expected bytes come from a fresh Machine rather than from the window, so a window that
// starts with other texts fails the comparison.
std::string InitialProgramBytes() {
    Machine machine;
    return EncodeProgram([&](int cell) { return machine.Cell(cell); });
}

} // namespace

// With an empty suffix a typed name is used as it stands. AnyFile lets the open dialog accept a
// name that does not exist, which leaves it to the program to report the missing file.
TEST_F(FileTest, DialogsAreSetUpAsDesigned) {
    EXPECT_EQ(F().SaveDialog().nameFilters(), QStringList{"Zindel (*.zdl)"});
    EXPECT_EQ(F().OpenDialog().nameFilters(), QStringList{"Zindel Format (*.zdl)"});
    EXPECT_TRUE(F().SaveDialog().testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(F().SaveDialog().defaultSuffix(), "");
    EXPECT_EQ(F().OpenDialog().defaultSuffix(), "");
    EXPECT_EQ(F().OpenDialog().fileMode(), QFileDialog::AnyFile);
}

TEST_F(FileTest, FiltersShowTheirDescriptionsAndListProgramsOnly) {
    TempDir::Write(dir / "a.zdl", "stp\r\n");
    TempDir::Write(dir / "b.txt", "stp\r\n");
    for (const auto& [dialog, description] :
         {std::pair<QFileDialog*, QString>{&F().SaveDialog(), "Zindel"},
          std::pair<QFileDialog*, QString>{&F().OpenDialog(), "Zindel Format"}}) {
        SCOPED_TRACE(description.toStdString());
        dialog->setDirectory(Q(dir.Path().string()));
        // open() returns at once, unlike exec(), so the test can go on to inspect the dialog and
        // must close it itself.
        dialog->open();
        auto* filter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->currentText(), description);
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        QStringList shown;
        // The file model reads the folder in the background, so the list may be empty at first.
        // Each try starts from a cleared list, and the wait ends with the first one that finds a
        // row.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown.clear();
            // The model holds a whole file tree; only the rows below the view's root index belong
            // to the folder on show.
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                shown << list->model()->index(row, 0, root).data().toString();
            return !shown.isEmpty();
        }));
        EXPECT_EQ(shown, QStringList{"a.zdl"});
        dialog->reject();
    }
}

TEST_F(FileTest, SavingTheInitialProgramGives242Bytes) {
    Save(Q(dir / "prog"));
    EXPECT_EQ(TempDir::Read(dir / "prog"), InitialProgramBytes());
    EXPECT_FALSE(std::filesystem::exists(dir / "prog.zdl")); // no extension added
}

// The texts include outer blanks, a tab, an umlaut, the euro sign and a row number cell holding a
// word. The cells are all overwritten before the load, so none can pass by merely keeping its
// text. The counter is moved to 7 and register 2 raised to 1 to show that a load resets neither.
TEST_F(FileTest, RoundTripKeepsEveryTextAndTouchesNothingElse) {
    SetRow(1, "  inc ", " 3");
    SetRow(2, "jmp", "  ");
    SetRow(31, "Größe €", "x y\tz");
    Cell(RowNumberCell(4))->setText("vier");
    Count(2)->click();
    const QStringList before = Texts();
    Save(Q(dir / "a.zdl"));
    for (int cell = 1; cell <= kCells; ++cell)
        Cell(cell)->setText("weg");
    GoTo(7);
    Load(Q(dir / "a.zdl"));
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(F().ProgramCounter(), 7);
    EXPECT_EQ(Count(2)->text(), "1");
}

TEST_F(FileTest, EveryByteAndAnyLengthSurvivesALoadAndASave) {
    std::string bytes;
    std::size_t longLine = 0;
    for (int line = 0; line < kCells; ++line) {
        std::string text;
        for (int b = 1; b < 256; ++b)
            if (b != 13 && b != 26 && (b + line) % 3 != 0)
                text += char(b);
        if (line == 40) {
            text += std::string(40000, 'L'); // longer than a text field usually holds
            longLine = text.size();
        }
        bytes += text + "\r\n";
    }
    TempDir::Write(dir / "in.zdl", bytes);
    Load(Q(dir / "in.zdl"));
    // One byte becomes one character, so the cell's length equals the line's: 169 bytes from the
    // loop and 40000 more.
    EXPECT_EQ(std::size_t(Cell(FileLineCell(40))->text().size()), longLine);
    Save(Q(dir / "out.zdl"));
    EXPECT_EQ(TempDir::Read(dir / "out.zdl"), bytes);
}

TEST_F(FileTest, NamesWithUmlautsAndBlanksAreTheFilesOnTheDisk) {
    SetRow(3, "inc", "7");
    const std::string name = "Übung 1.zdl"; // the bytes of the name on the disk: UTF-8
    Save(QString::fromUtf8(dir / name));
    ASSERT_TRUE(std::filesystem::exists(dir / name));
    // Rows 1 and 2 take the first 17 bytes: six line ends of two bytes and five bytes of text. Row
    // 3 then takes 5 + 3 + 3 = 11.
    EXPECT_EQ(TempDir::Read(dir / name).substr(17, 11), "inc\r\n7\r\n3\r\n");
    SetRow(3, "", "");
    Load(QString::fromUtf8(dir / name));
    EXPECT_EQ(Cell(InstructionCell(3))->text(), "inc");
    EXPECT_EQ(Cell(OperandCell(3))->text(), "7");
}

TEST_F(FileTest, TheToolkitsDialogsSpeakGerman) {
    const auto buttons = [](QFileDialog& dialog) {
        QStringList texts;
        // The ampersand only marks the shortcut letter and is not part of the visible word.
        for (auto* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            texts << button->text().remove(QLatin1Char('&'));
        return texts;
    };
    AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(buttons(dialog), (QStringList{"Speichern", "Abbrechen"}));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(),
                  "Dateien des Typs:");
        dialog.reject();
    });
    Button("SaveButton")->click();
    AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(buttons(dialog), (QStringList{"Öffnen", "Abbrechen"}));
        dialog.reject();
    });
    Button("LoadButton")->click();
    // The checks above sit inside the answers and would be skipped silently if a dialog never
    // opened; no answer may be left over.
    EXPECT_EQ(DropDialogAnswers(), 0);
}

// A line feed without a carriage return does not end a line, so the whole file is one text for
// cell 1 and nothing remains for the others.
TEST_F(FileTest, LineFeedsAloneMakeOneTextInRowOne) {
    TempDir::Write(dir / "lf.zdl", "inc\n1\n1\n");
    Load(Q(dir / "lf.zdl"));
    EXPECT_EQ(Cell(1)->text(), "inc\n1\n1\n");
    for (int cell = 2; cell <= kCells; ++cell)
        EXPECT_EQ(Cell(cell)->text(), "");
}

TEST_F(FileTest, CharactersTheFileCannotHoldAreSavedAsQuestionMarks) {
    SetRow(1, QString::fromUtf8("ł€😀"), "");
    Save(Q(dir / "q.zdl"));
    // The euro sign has a place in the file's character set, byte 0x80. The emoji is two UTF-16
    // units in the QString but must give a single question mark.
    EXPECT_EQ(TempDir::Read(dir / "q.zdl").substr(0, 5), "?\x80?\r\n");
}

TEST_F(FileTest, FailuresAreReportedAndChangeNothing) {
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until somebody opens it for writing. The watch
    // has to be in place before the load is tried, or such a load would hang the test.
    PipeWatch watch(dir / "pipe");
    const QStringList before = Texts();
    const struct {
        const char* name;
        std::function<ShownBox()> action;
        const char* text;
    } cases[] = {
        {"load a missing file", [&] { return LoadFailure(Q(dir / "missing.zdl")); },
         "File not found."},
        {"load a folder", [&] { return LoadFailure(Q(dir / "folder")); }, "File access denied."},
        // A device that ends at once: one that took it for a file fails here, not never.
        {"load a device", [&] { return LoadFailure("/dev/null"); }, "File access denied."},
        {"load a pipe", [&] { return LoadFailure(Q(dir / "pipe")); }, "File access denied."},
        {"save into a missing folder", [&] { return SaveFailure(Q(dir / "no/p.zdl")); },
         "Invalid filename."},
        {"save onto a folder", [&] { return SaveFailure(Q(dir / "folder")); },
         "File access denied."},
        {"save onto a full device", [&] { return SaveFailure("/dev/full"); }, "I/O error 112."},
    };
    // The texts are compared after each case, so a failure names the case that changed them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownBox box = c.action();
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.title, "Zindel -Computer");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(Texts(), before);
    }
    EXPECT_FALSE(watch.Stop()) << "the load waited for somebody to write into the pipe";
}

// Row 1 holds stp for the first tick, and the run is still going on row 1 afterwards. The next
// tick therefore takes the freshly loaded inc 5 and raises register 5 to 1.
TEST_F(FileTest, LoadDuringARunLetsTheRunGoOnWithTheNewTexts) {
    TempDir::Write(dir / "p.zdl", "inc\r\n5\r\n1\r\n");
    SetRow(1, "stp", "");
    Button("StartStopButton")->click();
    Tick();
    Load(Q(dir / "p.zdl"));
    EXPECT_TRUE(F().Running());
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");
    EXPECT_EQ(F().ProgramCounter(), 1);
    Tick();
    EXPECT_EQ(Count(5)->text(), "1");
}

TEST_F(FileTest, CancelledDialogsChangeNothingAndEachKeepsItsOwnName) {
    Save(Q(dir / "a.zdl"));
    Load(Q(dir / "a.zdl"));
    Save(Q(dir / "b.zdl"));
    // Changed after the last save, so that a cancelled dialog that saved anyway would show up in
    // b.zdl.
    SetRow(1, "inc", "1");
    const QStringList before = Texts();

    const QString saveOffered = WithDialog([&] { Button("SaveButton")->click(); }, QString());
    const QString openOffered = WithDialog([&] { Button("LoadButton")->click(); }, QString());
    // The last confirmed save was b.zdl and the last confirmed load a.zdl; one name shared by both
    // dialogs would offer b.zdl twice.
    EXPECT_EQ(saveOffered, Q(dir / "b.zdl"));
    EXPECT_EQ(openOffered, Q(dir / "a.zdl"));
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(TempDir::Read(dir / "b.zdl"), InitialProgramBytes());

    // Still the same names after the cancelled dialogs, even where a name was typed before
    // the cancel.
    for (const auto& [button, confirmed] :
         {std::pair{"SaveButton", Q(dir / "b.zdl")}, std::pair{"LoadButton", Q(dir / "a.zdl")}}) {
        SCOPED_TRACE(button);
        AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(Q(dir / "getippt.zdl"));
            dialog.reject();
        });
        Button(button)->click();
        DropDialogAnswers();
        // The name typed before the cancel must be forgotten: the next opening offers the
        // confirmed one again.
        EXPECT_EQ(WithDialog([&] { Button(button)->click(); }, QString()), confirmed);
    }
}

TEST_F(FileTest, ARandomBinaryFileComesBackAsTheFormatReadsIt) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    std::string bytes(200000, '\0');
    for (char& b : bytes)
        b = char(random() % 256);
    // No end of data, so that the whole file reaches the cells.
    for (char& b : bytes)
        if (b == '\x1A')
            b = 'z';
    TempDir::Write(dir / "random.bin", bytes);
    Load(Q(dir / "random.bin"));
    Save(Q(dir / "again.zdl"));
    // What is saved is not the input itself but the lines the reference reader finds in it, each
    // closed with CR LF.
    std::string expected;
    for (const std::string& line : ReferenceLines(bytes))
        expected += line + "\r\n";
    EXPECT_EQ(TempDir::Read(dir / "again.zdl"), expected);
}

TEST_F(FileTest, AFileOfAMillionLinesFillsTheProgramFromItsStart) {
    {
        // The block closes the stream, which flushes its buffer, before the load reads the file.
        std::ofstream out(dir / "big.zdl", std::ios::binary);
        for (int i = 0; i < 1000000; ++i)
            out << "line " << i << "\r\n";
    }
    Load(Q(dir / "big.zdl"));
    EXPECT_EQ(Cell(1)->text(), "line 0");
    EXPECT_EQ(Cell(kCells)->text(), "line 92");
}

TEST_F(FileTest, ALineOfTenMegabytesIsKeptWholeAndShownShort) {
    const std::string line(10 * 1024 * 1024, 'x');
    TempDir::Write(dir / "long.zdl", "inc\r\n" + line + "\r\n1\r\n");
    Load(Q(dir / "long.zdl"));
    TEdit* operand = Cell(OperandCell(1));
    // Text() is what the cell holds, text() only what the field displays; saving and running must
    // use the former.
    EXPECT_EQ(operand->Text().size(), qsizetype(line.size()));
    EXPECT_LE(operand->text().size(), TEdit::kShownOfLonger + 1);
    EXPECT_TRUE(operand->isReadOnly());
    Save(Q(dir / "again.zdl"));
    // Five bytes for inc and its line end come before the long line, and five after it: its line
    // end, the digit 1 and another line end.
    EXPECT_EQ(TempDir::Read(dir / "again.zdl").substr(0, 5 + line.size() + 5),
              "inc\r\n" + line + "\r\n1\r\n");

    // The machine reads the whole text, and a shorter one makes the cell editable again.
    const ShownBox box = CatchBox([&] { Button("StepButton")->click(); });
    // The message is cut after 1000 characters, the opening quote and 999 of the text, so the
    // closing quote is missing before the ellipsis.
    EXPECT_EQ(box.text, "'" + QString(999, 'x') + QChar(0x2026) + '.');
    operand->SetText("2");
    EXPECT_FALSE(operand->isReadOnly());
    // The failed step left the counter on row 1, so this one runs inc 2.
    Button("StepButton")->click();
    EXPECT_EQ(Count(2)->text(), "1");
}

TEST_F(FileTest, RowNumberLinesHoldingOtherTextsChangeNothingInARun) {
    // The sample that adds register 2 to register 1, with its row numbers as a pupil might
    // have mangled them in an editor.
    const std::string sample = TempDir::Read(std::string(ZINDEL_EXAMPLES) + "/addieren.zdl");
    std::vector<std::string> lines = ReferenceLines(sample);
    const char* const others[] = {"", "jmp", "x", "99", "inc", "-1"};
    std::string mangled;
    for (std::size_t line = 0; line < lines.size(); ++line)
        mangled += (line % 3 == 2 ? others[line / 3 % 6] : lines[line]) + "\r\n";
    const auto run = [&](const std::string& bytes) {
        TempDir::Write(dir / "p.zdl", bytes);
        Load(Q(dir / "p.zdl"));
        // Loading keeps the counter and the registers, so without the reset the second run would
        // start from the first one's results.
        Button("ResetButton")->click();
        for (int i = 0; i < 3; ++i)
            Count(1)->click();
        for (int i = 0; i < 4; ++i)
            Count(2)->click();
        std::vector<std::string> seen;
        for (int step = 0; step < 40; ++step) {
            Button("StepButton")->click();
            seen.push_back(std::to_string(F().ProgramCounter()) + ":" +
                           Count(1)->text().toStdString() + "," + Count(2)->text().toStdString());
        }
        return seen;
    };
    const std::vector<std::string> plain = run(sample);
    // Fixes the result itself, 3 + 4 = 7 with register 2 emptied; otherwise two runs that both did
    // nothing would count as equal.
    EXPECT_EQ(plain.back(), "3:7,0");
    EXPECT_EQ(run(mangled), plain);
    EXPECT_EQ(Cell(RowNumberCell(2))->text(), "jmp"); // shown as loaded
}
