// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <sys/stat.h>

namespace zindel {

namespace {

// Whether two paths lead to the same file, through links too; a missing file is no other.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

void RefuseOutputAmongInputs(const std::string& output, const std::string& worksheet,
                             const std::vector<std::string>& inputs) {
    if (output == worksheet || SameFile(output, worksheet))
        throw OutputError("--ausgabe " + output +
                          " ist die Bewertungstabelle selbst; sie bleibt, wie sie ist: geben Sie "
                          "eine neue Datei an");
    for (const std::string& input : inputs)
        if (SameFile(output, input))
            throw OutputError("--ausgabe " + output + " ist zugleich eine Eingabe (" + input +
                              "); sie bleibt, wie sie ist: geben Sie eine neue Datei an");
}

} // namespace zindel
