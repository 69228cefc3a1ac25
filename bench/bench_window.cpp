// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's window in this process: the time of one step, the processor time while
// stopped and while running, the pace of a run, and memory over a long soak.
#include "ProcessStatus.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace zindel;
using Clock = std::chrono::steady_clock;

namespace {

// User and system time of the whole process, all threads included, since it started. It only
// grows, so callers take the difference of two readings.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while with the window on the screen. A loop of its own: quitting
// the application's loop would close the window.
void RunEventLoop(TForm1& form, std::chrono::milliseconds duration) {
    // The visibility test must come first: windowHandle() is null until the window has a native
    // one. If the test fails, the loop still runs and only the warning marks the figure.
    if (!form.isVisible() || !form.windowHandle()->isExposed())
        std::printf("the window is not on the screen: the figure below means nothing\n");
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Finds a control by its object name at any depth below the window. Callers use the result at
// once, so the name and type asked for must match a control the window has made.
template <class T> T* Named(TForm1& form, const QString& name) {
    return form.findChild<T*>(name);
}

// Rows not written here keep their text, so a program must end in its own jmp to stay clear of
// rows left by an earlier measurement.
void SetRow(TForm1& form, int row, const char* instruction, const char* operand) {
    for (const auto& [cell, text] :
         {std::pair{InstructionCell(row), instruction}, std::pair{OperandCell(row), operand}})
        Named<QLineEdit>(form, QStringLiteral("ProgramCell%1").arg(cell))
            ->setText(QString::fromLatin1(text));
}

int Count(TForm1& form, int reg) {
    return Named<QPushButton>(form, QStringLiteral("RegisterCountButton%1").arg(reg))
        ->text()
        .toInt();
}

// Each round of inc, dec and jmp takes register 1 from n to n + 1 and back, so the count is
// unchanged at the end. The pointer has to stand at row 1 at the start, or the timed click would
// hit another instruction.
void StepTime(TForm1& form) {
    SetRow(form, 1, "inc", "1");
    SetRow(form, 2, "dec", "1");
    SetRow(form, 3, "jmp", "1");
    QPushButton* step = Named<QPushButton>(form, QStringLiteral("StepButton"));
    std::vector<double> micros;
    for (int i = 0; i < 20000; ++i) {
        const auto start = Clock::now();
        step->click(); // an inc, painted on the screen before it returns
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        step->click(); // the dec
        step->click(); // and back to row 1
        // Kept outside the timed span, so that queued work is not charged to the next inc.
        QApplication::processEvents();
    }
    // The first click is reported by itself and taken out before sorting. Of the 19999 left, index
    // 9999 is the median and index 19999 * 99 / 100 = 19799 the 99th percentile.
    const double first = micros.front();
    micros.erase(micros.begin());
    std::sort(micros.begin(), micros.end());
    std::printf(
        "one inc step with its repaint, the window settled: the first %.1f us; of the next %zu: "
        "median %.1f us, 99th percentile %.1f us, worst %.1f us (goal under 1000 us)\n",
        first, micros.size(), micros[micros.size() / 2], micros[micros.size() * 99 / 100],
        micros.back());
}

// The share is processor time over the requested time: 0.1 s used in 20 s gives 0.5 %. The
// duration is the divisor, so it must be above zero.
void Stopped(TForm1& form, std::chrono::seconds duration) {
    const double cpu = CpuSeconds();
    RunEventLoop(form, duration);
    std::printf("stopped for %lld s: %.2f %% of one core (goal under 1 %%)\n",
                static_cast<long long>(duration.count()),
                100 * (CpuSeconds() - cpu) / double(duration.count()));
}

void Running(TForm1& form, std::chrono::seconds duration) {
    SetRow(form, 1, "inc", "1");
    SetRow(form, 2, "jmp", "1");
    Named<QScrollBar>(form, QStringLiteral("SpeedBar"))->setValue(50);
    Named<QPushButton>(form, QStringLiteral("StartStopButton"))->click();
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    RunEventLoop(form, duration);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // One round is an inc and a jmp, so the count stands for half the steps: 200 matches mean 400
    // steps, or 20 per second over 20 s. This needs register 1 to be 0 before the run, which
    // StepTime preserves by pairing its incs with decs.
    const int steps = 2 * Count(form, 1);
    Named<QPushButton>(form, QStringLiteral("StartStopButton"))->click(); // stopped again
    std::printf("running at interval %d for %.1f s: %.2f steps per second (goal at least 19.5), "
                "%.2f %% of one core (goal under 3 %%)\n",
                Named<QTimer>(form, QStringLiteral("RunTimer"))->interval(), seconds,
                steps / seconds, 100 * (CpuSeconds() - cpu) / seconds);
}

void LargeFiles(TForm1& form) {
    const std::string folder = "/tmp/zindel-bench-" + std::to_string(getpid());
    std::filesystem::create_directory(folder);
    {
        std::ofstream(folder + "/line.zdl", std::ios::binary)
            << "inc\r\n"
            << std::string(10 * 1024 * 1024, 'x') << "\r\n";
        // The temporary stream above closes at the end of its statement and this one at the
        // closing brace, so both files are written out before the first load.
        std::ofstream lines(folder + "/lines.zdl", std::ios::binary);
        for (int i = 0; i < 1000000; ++i)
            lines << "line " << i << "\r\n";
    }
    for (const char* name : {"line.zdl", "lines.zdl"}) {
        const long before = StatusKilobytes("VmRSS");
        const auto start = Clock::now();
        form.LoadFile(QString::fromStdString(folder + "/" + name));
        form.repaint(); // the loaded cells on the screen
        QApplication::processEvents();
        std::printf("load of %s (%s) with its repaint: %.0f ms, resident memory grown by %ld kB\n",
                    name, std::string(name) == "line.zdl" ? "one line of 10 MB" : "a million lines",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                    StatusKilobytes("VmRSS") - before);
    }
    std::filesystem::remove_all(folder);
}

// Four steps add one match net, so 1000000 steps are 250000 rounds and leave register 1 higher by
// 250000.
void Soak(TForm1& form) {
    // Matches pile up far beyond the picture, drawn and erased.
    SetRow(form, 1, "inc", "1");
    SetRow(form, 2, "inc", "1");
    SetRow(form, 3, "dec", "1");
    SetRow(form, 4, "jmp", "1");
    const long before = StatusKilobytes("VmRSS");
    const auto start = Clock::now();
    QPushButton* step = Named<QPushButton>(form, QStringLiteral("StepButton"));
    for (int i = 0; i < 1000000; ++i) {
        step->click();
        // The clicks act without the event loop; draining it every 1000 steps keeps queued events
        // from piling up and being counted as growth.
        if (i % 1000 == 0)
            QApplication::processEvents();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long after = StatusKilobytes("VmRSS");
    std::printf("soak of 1000000 steps in %.1f s (register 1 at %d): resident memory %ld kB "
                "before, %ld kB after, grown by %ld kB\n",
                seconds, Count(form, 1), before, after, after - before);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come, also into a file
    QApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "all";
    const auto seconds = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 20);
    TApplication app;
    app.SetTitle(QStringLiteral("Zindel -Computer"));
    const auto created = Clock::now();
    TForm1 form(app);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::printf("the window was never shown\n");
        return 1;
    }
    std::printf("window made and shown in %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - created).count());
    // Measured once the window has settled: its first frames are start-up, not steps.
    RunEventLoop(form, std::chrono::seconds(1));
    if (mode == "step" || mode == "all")
        StepTime(form);
    if (mode == "stopped" || mode == "all")
        Stopped(form, seconds);
    if (mode == "running" || mode == "all")
        Running(form, seconds);
    if (mode == "files" || mode == "all")
        LargeFiles(form);
    // Left out of "all", so it has to be asked for by name.
    if (mode == "soak")
        Soak(form);
    return 0;
}
