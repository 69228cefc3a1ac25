// SPDX-License-Identifier: GPL-3.0-or-later
// TextToInt on any bytes: it accepts or refuses with its message, and what it accepts reads
// back through IntToText.
#include "Convert.h"
#include "Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::int32_t value = zindel::TextToInt(text);
        if (value != std::numeric_limits<std::int32_t>::min() &&
            zindel::TextToInt(zindel::IntToText(value)) != value)
            std::abort();
    } catch (const zindel::EConvertError& e) {
        if (e.Message() != "'" + text + "' is not a valid integer value")
            std::abort();
    }
    return 0;
}
