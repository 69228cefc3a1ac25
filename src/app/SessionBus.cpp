// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace zindel {

namespace {

bool HasLauncher(std::string_view folder) {
    // An empty entry of the PATH is the current folder, as the search treats it.
    const std::string file = std::string(folder.empty() ? "." : folder) + "/dbus-launch";
    return access(file.c_str(), X_OK) == 0;
}

} // namespace

bool SessionBusReachable(const char* address, const char* runtimeDir, const char* path,
                         const std::string& launcherFolder) {
    // An address set, even an empty one, is all the library tries.
    if (address)
        return true;
    // The library takes the socket if it is the user's; whatever lies there, it is not ours
    // to rule out.
    if (runtimeDir && *runtimeDir && access((std::string(runtimeDir) + "/bus").c_str(), F_OK) == 0)
        return true;
    if (HasLauncher(launcherFolder))
        return true;
    // Without a PATH the search takes a default of the C library's; leave that to it.
    if (!path)
        return true;
    for (std::string_view rest = path;;) {
        const auto colon = rest.find(':');
        if (HasLauncher(rest.substr(0, colon)))
            return true;
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

void SkipFutileBusLaunch() {
    if (!SessionBusReachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                             std::getenv("XDG_RUNTIME_DIR"), std::getenv("PATH"), "/usr/bin"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace zindel
