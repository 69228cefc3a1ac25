// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time to the first painted frame and peak memory of the simulator, beside the same
// figures of a minimal Qt Widgets program, measured in turns in one run on one X display.
#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace xsession;

namespace {

struct Figures {
    std::vector<double> milliseconds;
    std::vector<double> peakMegabytes;
};

// Starts a program, waits until the pixel shows the colour, reads its peak memory a moment
// later and closes it.
void Measure(Session& x, const std::string& program, const std::string& title, int px, int py,
             unsigned long colour, Figures& into) {
    const auto start = Clock::now();
    Child child({program});
    if (!WaitFor([&] { return x.Pixel(px, py) == colour; }, std::chrono::seconds(30),
                 std::chrono::milliseconds(1))) {
        std::fprintf(stderr, "%s showed no frame\n", program.c_str());
        return;
    }
    into.milliseconds.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    into.peakMegabytes.push_back(child.StatusKilobytes("VmHWM") / 1024.0);
    x.Close(x.Find(title));
    child.ExitCode();
    // The next program must start on an empty screen.
    WaitFor([&] { return x.Pixel(px, py) != colour; });
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const std::size_t middle = v.size() / 2;
    return v.size() % 2 ? v[middle] : (v[middle - 1] + v[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup ZINDEL MINIMAL [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    Session x;
    if (!x.Open()) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    Figures zindel, minimal;
    // Each program goes first in every other round, so that neither gains from its place.
    for (int i = 0; i < runs; ++i) {
        const auto simulator = [&] {
            Measure(x, argv[1], "Der Zindel-Computer", 755, 143, 0x0000FF, zindel);
        };
        const auto empty = [&] { Measure(x, argv[2], "minimal", 10, 10, 0xEFEFEF, minimal); };
        if (i % 2 == 0) {
            simulator();
            empty();
        } else {
            empty();
            simulator();
        }
    }
    const double zt = Median(zindel.milliseconds), mt = Median(minimal.milliseconds);
    const double zm = Median(zindel.peakMegabytes), mm = Median(minimal.peakMegabytes);
    std::printf("start-up to first frame, median of %d: simulator %.1f ms, minimal window %.1f ms, "
                "ratio %.2f (goal at most 1.3)\n",
                runs, zt, mt, zt / mt);
    std::printf("peak memory, median of %d: simulator %.1f MB, minimal window %.1f MB, ratio %.2f "
                "(goal at most 1.3)\n",
                runs, zm, mm, zm / mm);
    return 0;
}
