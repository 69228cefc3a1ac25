// SPDX-License-Identifier: GPL-3.0-or-later
// The program file reader on any file: the 93 lines it gives are exactly those of a plain
// reading of the same bytes.
#include "Machine.h"
#include "ProgramFile.h"
#include "ReferenceReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("program", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    std::vector<std::string> lines(zindel::kCells);
    zindel::LoadProgram("/proc/self/fd/" + std::to_string(fd), [&](int cell, std::string text) {
        for (int line = 0; line < zindel::kCells; ++line)
            if (zindel::FileLineCell(line) == cell)
                lines[line] = std::move(text);
    });
    close(fd);
    if (lines != ReferenceLines({reinterpret_cast<const char*>(data), size}))
        std::abort();
    return 0;
}
