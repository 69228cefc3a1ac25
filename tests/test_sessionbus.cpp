// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionBus.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

using zindel::SessionBusReachable;
namespace fs = std::filesystem;

namespace {

// Folders: one empty, one with a launcher that runs, one with a launcher file that does not,
// a runtime folder with the user's bus socket's name in it and one without.
class BusFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture is built anew for each test, so a test may change these folders without
        // touching the next.
        for (const char* name : {"empty", "with", "plain", "runtime", "bare-runtime"})
            fs::create_directory(folder_ / name);
        TempDir::Write(folder_ / "with/dbus-launch", "#!/bin/sh\n");
        // The execute bit is the only thing that sets this launcher apart from the one in "plain",
        // which has the same name and content.
        fs::permissions(folder_ / "with/dbus-launch", fs::perms::owner_all);
        TempDir::Write(folder_ / "plain/dbus-launch", "#!/bin/sh\n");
        fs::permissions(folder_ / "plain/dbus-launch",
                        fs::perms::owner_read | fs::perms::owner_write);
        // An ordinary file, not a socket: the cases below expect the name alone to count as a bus.
        TempDir::Write(folder_ / "runtime/bus", "");
    }
    std::string Folder(const std::string& name) const { return folder_ / name; }

    TempDir folder_;
};

TEST_F(BusFolders, TheLaunchIsSkippedOnlyWhereNothingCouldReachABus) {
    const std::string empty = Folder("empty"), with = Folder("with"), plain = Folder("plain");
    const std::string runtime = Folder("runtime"), bare = Folder("bare-runtime");
    struct Case {
        const char* what;
        // No value stands for a variable that is not set, which is not the same as an empty one:
        // an unset address leaves the search to go on, while an empty one already counts as
        // reachable.
        std::optional<std::string> address, runtimeDir, path;
        // Searched in addition to the PATH, so a launcher in either place is enough.
        std::string launcherFolder;
        bool reachable;
    };
    // Each case that expects true offers one way to a bus and blocks the others. The case with an
    // empty PATH expects false, so the tests must not be started from a folder that holds a
    // runnable launcher.
    const Case cases[] = {
        {"nothing anywhere", {}, bare, empty + ':' + plain, empty, false},
        {"no runtime folder either", {}, {}, empty, empty, false},
        {"an address", "unix:path=/nowhere", bare, empty, empty, true},
        {"an empty address is tried as it is", "", bare, empty, empty, true},
        {"the user's bus socket", {}, runtime, empty, empty, true},
        {"an empty runtime folder name", {}, "", empty, empty, false},
        {"the launcher in its own folder", {}, bare, empty, with, true},
        {"the launcher on the PATH", {}, bare, empty + ':' + with, empty, true},
        {"the launcher in the PATH's first folder", {}, bare, with + ':' + empty, empty, true},
        {"a launcher that cannot run", {}, bare, plain, plain, false},
        {"no PATH: the C library's own", {}, bare, {}, empty, true},
        {"an empty PATH is the current folder", {}, bare, "", empty, false},
    };
    for (const Case& c : cases) {
        // Takes the optional by reference, as the returned pointer leads into the case's own
        // string; a copy would be gone before the call below uses it.
        const auto text = [](const std::optional<std::string>& s) {
            return s ? s->c_str() : nullptr;
        };
        EXPECT_EQ(SessionBusReachable(text(c.address), text(c.runtimeDir), text(c.path),
                                      c.launcherFolder),
                  c.reachable)
            << c.what;
    }
}

// An empty entry of the PATH is the current folder: a launcher there is found.
TEST_F(BusFolders, AnEmptyPathEntryIsTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked, whichever way they turn out.
    const fs::path before = fs::current_path();
    fs::current_path(Folder("with"));
    const std::string empty = Folder("empty"), bare = Folder("bare-runtime");
    // The empty entry lies between the two colons here, after the last colon in the next call, and
    // makes up the whole PATH in the third.
    const bool between =
        SessionBusReachable(nullptr, bare.c_str(), (empty + "::" + empty).c_str(), empty);
    const bool last = SessionBusReachable(nullptr, bare.c_str(), (empty + ':').c_str(), empty);
    const bool whole = SessionBusReachable(nullptr, bare.c_str(), "", empty);
    fs::current_path(before);
    EXPECT_TRUE(between);
    EXPECT_TRUE(last);
    EXPECT_TRUE(whole);
}

// The program's environment: a refused address only where no bus could be reached, and an
// address already set stays as it is.
TEST_F(BusFolders, OnlyAFutileLaunchIsReplacedInTheEnvironment) {
    // Copies the value, since the pointer from getenv may no longer hold once the variable is
    // changed.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // A variable that was not set is removed again rather than left empty, since the two mean
    // different things to the code under test.
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    const auto address = saved("DBUS_SESSION_BUS_ADDRESS");
    const auto runtimeDir = saved("XDG_RUNTIME_DIR");
    const auto path = saved("PATH");

    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", Folder("bare-runtime").c_str(), 1);
    // Stays in force for the later rounds too, so that no launcher on the real PATH can decide
    // them.
    setenv("PATH", Folder("empty").c_str(), 1);
    zindel::SkipFutileBusLaunch();
    const auto skipped = saved("DBUS_SESSION_BUS_ADDRESS");
    // The launcher's own folder is the system's; where it holds one, nothing is skipped.
    const bool launcherInstalled = access("/usr/bin/dbus-launch", X_OK) == 0;

    // Cleared again, as the first round may have put an address there, which this round would then
    // take as given.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", Folder("runtime").c_str(), 1);
    zindel::SkipFutileBusLaunch();
    const auto withSocket = saved("DBUS_SESSION_BUS_ADDRESS");

    // This address leads nowhere, but it is the user's choice and must come through unchanged,
    // even with no bus socket in the runtime folder.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    setenv("XDG_RUNTIME_DIR", Folder("bare-runtime").c_str(), 1);
    zindel::SkipFutileBusLaunch();
    const auto given = saved("DBUS_SESSION_BUS_ADDRESS");

    // All three are put back before the first check, so later tests find the environment as it
    // was.
    restore("DBUS_SESSION_BUS_ADDRESS", address);
    restore("XDG_RUNTIME_DIR", runtimeDir);
    restore("PATH", path);

    if (launcherInstalled)
        EXPECT_EQ(skipped, std::nullopt);
    else
        EXPECT_EQ(skipped, std::optional<std::string>("disabled:"));
    // Not set at all, rather than set to something empty: with the socket's name in place the
    // environment is left alone.
    EXPECT_EQ(withSocket, std::nullopt);
    EXPECT_EQ(given, std::optional<std::string>("unix:path=/nowhere"));
}

} // namespace
