// SPDX-License-Identifier: GPL-3.0-or-later
// The machine, its file format, the layout and the box painter as the page sees them: plain C
// functions over numbers and byte buffers, and a queue of what changed since the page last
// looked. Every call that can fail goes through the failure boundary; the page shows the
// report and says when it was closed.
#include "BoxPainting.h"
#include "Cp1252.h"
#include "Failures.h"
#include "FileErrors.h"
#include "Json.h"
#include "Layout.h"
#include "Machine.h"
#include "PointerFigures.h"
#include "ProgramFile.h"
#include "RunControl.h"
#include "Wording.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

namespace {

// What the page applies, five numbers a change: kind, then what the kind needs.
enum class Change : std::int32_t { Cell = 1, Register = 2, Pointer = 3 };

// The pictures the page can ask for: the eight boxes, then the pointer's figures in their
// table's order.
enum PictureId : int {
    kFirstBox = 1,
    kFirstFigure = kFirstBox + kRegisters,
    kPictures = kFirstFigure + int(kPointerFigures.size())
};

// A failure as the report box shows it: the message's start stands for a very long one.
std::string ReportText(const Exception& failure) {
    constexpr std::size_t kLongestShown = 1000;
    std::string bytes = failure.Message();
    std::string text = Cp1252ToUtf8(bytes.substr(0, kLongestShown));
    if (bytes.size() > kLongestShown)
        text += "\u2026";
    return text + ".";
}

// Tables of names and values, so that the writing is a few loops rather than a call for every
// member.
std::string Description(const Layout& l) {
    using Cause = MachineObserver::Cause;
    const std::pair<std::string_view, int> counts[] = {
        {"rows", kRows},
        {"registers", kRegisters},
        {"firstInterval", static_cast<int>(RunControl::kFirstInterval.count())},
    };
    const std::pair<std::string_view, Layout::Rect Layout::*> rects[] = {
        {"boxPanel", &Layout::boxPanel},
        {"numberPanel", &Layout::numberPanel},
        {"countPanel", &Layout::countPanel},
    };
    const std::pair<std::string_view, int Layout::*> lengths[] = {
        {"boxLeft", &Layout::boxLeft},           {"boxWidth", &Layout::boxWidth},
        {"rowHeight", &Layout::rowHeight},       {"numberLeft", &Layout::numberLeft},
        {"numberWidth", &Layout::numberWidth},   {"countLeft", &Layout::countLeft},
        {"countWidth", &Layout::countWidth},     {"gridLeft", &Layout::gridLeft},
        {"gridTop", &Layout::gridTop},           {"instructionWidth", &Layout::instructionWidth},
        {"operandWidth", &Layout::operandWidth}, {"rowNumberWidth", &Layout::rowNumberWidth},
        {"gridRight", &Layout::gridRight},
    };
    const std::pair<std::string_view, int> causes[] = {
        {"step", static_cast<int>(Cause::Step)},
        {"countButton", static_cast<int>(Cause::CountButton)},
        {"reset", static_cast<int>(Cause::Reset)},
    };
    const std::pair<std::string_view, int> changes[] = {
        {"cell", static_cast<int>(Change::Cell)},
        {"register", static_cast<int>(Change::Register)},
        {"pointer", static_cast<int>(Change::Pointer)},
    };

    JsonWriter json;
    json.Open('{');
    for (const auto& [name, count] : counts)
        json.Name(name).Number(count);
    json.Name("layout").Open('{');
    for (const auto& [name, rect] : rects) {
        const Layout::Rect& r = l.*rect;
        json.Name(name).Open('[').Number(r.left).Number(r.top).Number(r.width).Number(r.height);
        json.Close(']');
    }
    for (const auto& [name, length] : lengths)
        json.Name(name).Number(l.*length);
    json.Name("rowTops").Open('[');
    for (const int top : l.rowTops)
        json.Number(top);
    json.Close(']').Close('}');
    json.Name("pointer").Open('[');
    for (std::size_t i = 0; i < kPointerFigures.size(); ++i) {
        const PointerFigure& f = kPointerFigures[i];
        json.Open('{').Name("picture").Number(static_cast<int>(kFirstFigure + i));
        json.Name("name").String(f.name).Name("left").Number(f.left).Name("down").Number(f.down);
        json.Close('}');
    }
    json.Close(']').Name("opcodes").Open('[');
    for (const std::string_view word : kOpcodeMenuWords)
        json.String(word);
    json.Close(']');
    json.Name("helpText").String(kHelpText).Name("pointerHere").String(kPointerHere);
    for (const auto& [group, members] :
         {std::pair{"causes", std::span(causes)}, std::pair{"changes", std::span(changes)}}) {
        json.Name(group).Open('{');
        for (const auto& [name, number] : members)
            json.Name(name).Number(number);
        json.Close('}');
    }
    return json.Close('}').Text();
}

class Bridge : private MachineObserver, private FailureReport {
public:
    Bridge(int width, int height, Colour face)
        : layout_(ComputeLayout(width, height)), match_(ComputeMatchGeometry(layout_.rowHeight)) {
        // New boxes are alike: one picture, shared until a box gets its first match.
        const Picture box = NewBoxPicture(layout_.boxWidth, layout_.rowHeight, face);
        for (int i = 0; i < kRegisters; ++i)
            pictures_[kFirstBox + i] = box;
        for (std::size_t i = 0; i < kPointerFigures.size(); ++i) {
            const PointerFigure& f = kPointerFigures[i];
            pictures_[kFirstFigure + i] = FigurePicture(f.width, f.height, f.figure, f.brush);
        }
        machine_.AddObserver(*this);
    }

    const Layout& LayoutNumbers() const { return layout_; }
    Machine& TheMachine() { return machine_; }
    RunControl& Run() { return run_; }

    // Runs a command through the failure boundary; gives whether a report is now open.
    template <class Command> bool Guard(Command command) {
        report_.clear();
        Guarded(*this, run_, command);
        return !report_.empty();
    }
    const std::string& Report() const { return report_; }

    const Picture& PictureOf(int id) const { return pictures_[static_cast<std::size_t>(id)]; }
    std::vector<std::int32_t>& Changes() { return changes_; }

private:
    // The box is painted here, as the window paints it; the page shows it with the count in
    // the order the cause asks for.
    void RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) override {
        Picture& box = pictures_[static_cast<std::size_t>(kFirstBox + reg - 1)];
        switch (cause) {
        case Cause::Step:
            if (to > from)
                PaintMatch(box, match_, to);
            else
                PaintOutMatch(box, match_, from);
            break;
        case Cause::CountButton:
            PaintMatch(box, match_, to);
            break;
        case Cause::Reset:
            PaintEmptyBox(box);
            break;
        }
        Queue(Change::Register, reg, from, to, static_cast<std::int32_t>(cause));
    }
    void CellChanged(int cell) override { Queue(Change::Cell, cell); }
    void PointerMoved(int row) override { Queue(Change::Pointer, row); }

    // The box opens on the page once the command has returned; the page calls back when it
    // is closed.
    void ReportFailure(const Exception& failure, ReportListener& listener) override {
        if (dynamic_cast<const EAbort*>(&failure))
            return;
        report_ = ReportText(failure);
        listener.ReportOpened();
    }

    void Queue(Change kind, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0,
               std::int32_t d = 0) {
        changes_.insert(changes_.end(), {static_cast<std::int32_t>(kind), a, b, c, d});
    }

    Layout layout_;
    MatchGeometry match_;
    Machine machine_;
    RunControl run_;
    std::array<Picture, kPictures> pictures_;
    std::vector<std::int32_t> changes_;
    std::string report_;
};

std::unique_ptr<Bridge> bridge;
std::vector<char> input; // bytes the page writes for the next call
std::string output;      // text or bytes the page reads after a call
std::vector<std::uint8_t> rgba;

} // namespace

} // namespace zindel

using namespace zindel;

extern "C" {

// Makes the machine for a page of this size; the boxes' face shows the page's colour.
EMSCRIPTEN_KEEPALIVE void zw_start(int width, int height, std::uint32_t face) {
    bridge = std::make_unique<Bridge>(width, height, face);
}

// What the page needs to know to build the window, as JSON: the grid's and the registers' sizes,
// the layout for this screen, the pointer's figures and their pictures, the opcode menu, the
// help text, the pointer row's description, the first interval, and the numbers of the causes
// and kinds of change in zw_changes.
EMSCRIPTEN_KEEPALIVE void zw_describe() {
    output = Description(bridge->LayoutNumbers());
}

// What a screen reader hears, as the window says it, in the output.
EMSCRIPTEN_KEEPALIVE void zw_register_box_name(int reg, std::int32_t count) {
    output = RegisterBoxName(reg, std::to_string(count));
}
EMSCRIPTEN_KEEPALIVE void zw_count_button_name(int reg, std::int32_t count) {
    output = CountButtonName(reg, std::to_string(count));
}
EMSCRIPTEN_KEEPALIVE void zw_number_button_name(int reg) {
    output = NumberButtonName(reg);
}
EMSCRIPTEN_KEEPALIVE void zw_pointer_announcement(int row) {
    output = PointerAnnouncement(row);
}
EMSCRIPTEN_KEEPALIVE void zw_speed_description(int milliseconds) {
    output = SpeedDescription(milliseconds);
}

// A buffer of size bytes for the page to write the argument of the next call into.
EMSCRIPTEN_KEEPALIVE char* zw_input(int size) {
    input.assign(static_cast<std::size_t>(size), '\0');
    return input.data();
}

EMSCRIPTEN_KEEPALIVE const char* zw_output() {
    return output.data();
}
EMSCRIPTEN_KEEPALIVE int zw_output_size() {
    return static_cast<int>(output.size());
}

// A cell's text as UTF-8 in the output.
EMSCRIPTEN_KEEPALIVE void zw_cell(int cell) {
    output = Cp1252ToUtf8(bridge->TheMachine().Cell(cell));
}

// The input, UTF-8, as the cell's new text.
EMSCRIPTEN_KEEPALIVE void zw_set_cell(int cell) {
    bridge->TheMachine().SetCell(cell, Utf8ToCp1252({input.data(), input.size()}));
}

// Whether the input, UTF-8, is the cell's text as the machine stores it.
EMSCRIPTEN_KEEPALIVE int zw_cell_shows(int cell) {
    return Utf8ToCp1252({input.data(), input.size()}) == bridge->TheMachine().Cell(cell);
}

EMSCRIPTEN_KEEPALIVE std::int32_t zw_register(int reg) {
    return bridge->TheMachine().Register(reg);
}
EMSCRIPTEN_KEEPALIVE std::int32_t zw_program_counter() {
    return bridge->TheMachine().ProgramCounter();
}

// The commands give 1 when a failure report is to be shown (its text in zw_report).
EMSCRIPTEN_KEEPALIVE int zw_step() {
    return bridge->Guard([] { bridge->TheMachine().Step(); });
}
EMSCRIPTEN_KEEPALIVE int zw_add_match(int reg) {
    return bridge->Guard([reg] { bridge->TheMachine().AddMatch(reg); });
}
EMSCRIPTEN_KEEPALIVE int zw_reset() {
    return bridge->Guard([] { bridge->TheMachine().Reset(); });
}
// A tick of the run timer: a step when the run control says one is due.
EMSCRIPTEN_KEEPALIVE int zw_tick() {
    if (!bridge->Run().StepDue())
        return 0;
    return zw_step();
}
// Start when stopped, stop when running; gives whether the machine runs now.
EMSCRIPTEN_KEEPALIVE int zw_toggle_run() {
    return bridge->Run().Toggle();
}
EMSCRIPTEN_KEEPALIVE int zw_running() {
    return bridge->Run().Running();
}
EMSCRIPTEN_KEEPALIVE void zw_report() {
    output = bridge->Report();
}
// The report box was closed: the run pauses for its grace from now.
EMSCRIPTEN_KEEPALIVE void zw_report_closed() {
    bridge->Run().ReportClosed();
}

// A file the page could not read or write, by the name of the browser's error in the input:
// reported as the window reports the same failure, with the code of its errno value.
EMSCRIPTEN_KEEPALIVE int zw_fail_file() {
    const std::string name(input.data(), input.size());
    const int error = name == "NotFoundError"        ? ENOENT
                      : name == "QuotaExceededError" ? ENOSPC
                                                     : EACCES;
    return bridge->Guard([error] { throw EInOutError(Win32FileCode(error)); });
}

// The program file's bytes in the output.
EMSCRIPTEN_KEEPALIVE void zw_encode() {
    output = EncodeProgram([](int cell) { return bridge->TheMachine().Cell(cell); });
}
// The input, a program file's bytes, into the cells.
EMSCRIPTEN_KEEPALIVE int zw_decode() {
    return bridge->Guard([] {
        DecodeProgram({input.data(), input.size()}, [](int cell, std::string text) {
            bridge->TheMachine().SetCell(cell, std::move(text));
        });
    });
}

// The changes since the page last took them, five numbers each; taking them empties the queue.
EMSCRIPTEN_KEEPALIVE int zw_change_count() {
    return static_cast<int>(bridge->Changes().size() / 5);
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* zw_changes() {
    return bridge->Changes().data();
}
EMSCRIPTEN_KEEPALIVE void zw_clear_changes() {
    bridge->Changes().clear();
}

EMSCRIPTEN_KEEPALIVE int zw_picture_width(int id) {
    return bridge->PictureOf(id).Width();
}
EMSCRIPTEN_KEEPALIVE int zw_picture_height(int id) {
    return bridge->PictureOf(id).Height();
}
// A picture as a canvas takes it: bytes red, green, blue, alpha.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zw_picture(int id) {
    const Picture& picture = bridge->PictureOf(id);
    const std::size_t count =
        static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
    rgba.resize(4 * count);
    const Colour* pixels = picture.Pixels();
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = pixels[i];
        rgba[4 * i] = static_cast<std::uint8_t>(c >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(c);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(c >> 24);
    }
    return rgba.data();
}

} // extern "C"
