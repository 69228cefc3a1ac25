// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zindel {

// Given no session bus address, the D-Bus library looks for the user's bus socket and then
// starts its launcher to find or make a bus: a fork of the whole program and a search of every
// folder on the PATH, which on a bare X display held the first frame back by 7 to 9 ms. Where
// neither the socket nor the launcher is there, that search can only fail, and without a
// session bus the toolkit leaves accessibility off either way; so the address is then set to
// one the library refuses at once. Changes the environment: call it before any thread starts.
void SkipFutileBusLaunch();

// Whether the library could reach a session bus by itself, from DBUS_SESSION_BUS_ADDRESS,
// XDG_RUNTIME_DIR and PATH (null where unset) and the folder it tries its launcher in first.
bool SessionBusReachable(const char* address, const char* runtimeDir, const char* path,
                         const std::string& launcherFolder);

} // namespace zindel
