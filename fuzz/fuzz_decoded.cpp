// SPDX-License-Identifier: GPL-3.0-or-later
// The engine against the rules written out plainly: random programs and register values run
// through both, compared after every step and once more when run all at once. Any difference
// in the counter, a register, what the machine told, the end of the run or a failure's class
// and message aborts.
#include "EngineAgainstReference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string difference = engine_check::Compare(engine_check::FromBytes(data, size), 3000);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
