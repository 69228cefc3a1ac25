// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sandbox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The places every account may write, where a sandbox without a namespace could leave things.
const char* const kSharedPlaces[] = {"/tmp", "/var/tmp", "/dev/shm", "/run/lock"};
// NoteNew skips every path that begins with this, so the folders of other sandboxes running at the
// same time are not taken for leftovers.
constexpr const char* kFolderPrefix = "/tmp/zindel-sandbox-";

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A mount point of /proc/self/mountinfo, its octal escapes (a blank is \040) undone.
std::string Unescape(const std::string& field) {
    // "/mnt/a\040b" comes out as "/mnt/a b": "040" read as octal is 32, a blank, and i += 3 plus
    // the loop's own step passes all four characters.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A bind remount sets the flags anew, and in a user namespace the kernel refuses one that clears a
// locked flag such as nosuid. So CloseAllBut passes the flags found here along with MS_RDONLY.
unsigned long MountFlags(const std::string& point) {
    struct statvfs st {};
    if (::statvfs(point.c_str(), &st) != 0)
        return 0;
    unsigned long flags = 0;
    const std::pair<unsigned long, unsigned long> kept[] = {
        {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto& [vfs, ms] : kept)
        if (st.f_flag & vfs)
            flags |= ms;
    return flags;
}

// Every file system read-only but the folder. Gives whether the namespace was made.
bool CloseAllBut(const std::string& folder, bool root) {
    // Read before unshare: in a new user namespace both ids show as the overflow id until the maps
    // are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    if (!root) {
        // An unprivileged process may write gid_map only after setgroups is denied. A map line
        // such as "1000 1000 1" maps one id to itself, so the process keeps its ids.
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    // Private first, so that the remounts below do not spread to the parent's namespace. The bind
    // makes the folder a mount of its own, which can stay writable when the file system under it
    // turns read-only.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return false;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        point = Unescape(point);
        if (point == folder || point.rfind(folder + "/", 0) == 0)
            continue;
        ::mount(nullptr, point.c_str(), nullptr,
                MS_REMOUNT | MS_BIND | MS_RDONLY | MountFlags(point), nullptr);
    }
    return true;
}

// Whether a new file can be made in the folder.
bool Writable(const std::string& folder) {
    const std::string probe = folder + "/.zindel-sandbox-probe-" + std::to_string(::getpid());
    // O_EXCL fails on a name that exists, so the probe never opens or removes a file it did not
    // make.
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// nftw passes its callback no data of the caller's, so ChangedOutside leaves the account, start
// time and folder here, and NoteNew gathers paths in gFound. Two walks must not overlap.
uid_t gSandboxUid = 0;
long long gSince = 0;
std::string gFolder;
std::string gFound;

int NoteNew(const char* path, const struct stat* st, int, FTW*) {
    const std::string p = path;
    if (p == gFolder || p.rfind(gFolder + "/", 0) == 0 || p.rfind(kFolderPrefix, 0) == 0)
        return 0;
    // The change time, unlike the modification time, cannot be set back by the program that made
    // the file.
    if (st->st_uid == gSandboxUid && st->st_ctime >= gSince)
        gFound += p + "\n";
    return 0;
}

} // namespace

Sandbox::Sandbox() : owner_(::getpid()) {
    std::string pattern = std::string(kFolderPrefix) + "XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
    dropsRoot_ = ::geteuid() == 0;
    uid_ = ::getuid();
    gid_ = ::getgid();
    // mkdtemp made the folder root's own with mode 0700, so the other account could not enter it
    // without the chown.
    if (dropsRoot_) {
        const passwd* nobody = ::getpwnam("nobody");
        uid_ = nobody ? nobody->pw_uid : 65534;
        gid_ = nobody ? nobody->pw_gid : 65534;
        if (::chown(folder_.c_str(), uid_, gid_) != 0)
            std::abort();
    }
    // A start at second 1000 is kept as 999, so NoteNew's >= also takes a file stamped 999.
    startedAt_ = static_cast<long long>(std::time(nullptr)) - 1;
}

Sandbox::~Sandbox() {
    // A forked child holds a copy of this object, whose destructor must not delete the folder the
    // parent still uses.
    if (::getpid() != owner_)
        return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void Sandbox::Bring(const std::string& from, const std::string& name) const {
    const std::string to = folder_ + "/" + name;
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    // A copy made by root belongs to root, and mode 0600 would then shut the child out.
    if (dropsRoot_ && ::chown(to.c_str(), uid_, gid_) != 0)
        std::abort();
    ::chmod(to.c_str(), 0600);
}

std::string Sandbox::Enter() const {
    // Read before HOME is pointed into the folder, because the proof below probes the caller's
    // real home.
    const std::string callerHome = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    namespaced_ = CloseAllBut(folder_, dropsRoot_);
    if (dropsRoot_) {
        // Groups, then gid, then uid: once setuid has given up root, the other two calls would be
        // refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)
            return "cannot give up root";
        // The leak checker looks at the process from a helper, which a process that changed
        // its user may no longer allow.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    if (::getuid() == 0 || ::geteuid() == 0)
        return "still root";
    // A caller who is not root keeps its own account, so only the read-only mounts can hold it
    // back.
    if (!dropsRoot_ && !namespaced_)
        return "no sandbox: run as root, or allow user namespaces";

    // Made after the change of user, so that they belong to the account that will use them.
    for (const char* sub : {"home", "config", "cache", "data", "run", "tmp"})
        fs::create_directory(folder_ + "/" + sub);
    ::chmod((folder_ + "/run").c_str(), 0700);
    const std::pair<const char*, const char*> places[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"}, {"XDG_RUNTIME_DIR", "run"},    {"TMPDIR", "tmp"}};
    for (const auto& [variable, sub] : places)
        ::setenv(variable, (folder_ + "/" + sub).c_str(), 1);
    std::error_code missing;
    if (fs::exists(folder_ + "/Xauthority", missing))
        ::setenv("XAUTHORITY", (folder_ + "/Xauthority").c_str(), 1);
    if (::chdir(folder_.c_str()) != 0)
        return "cannot enter " + folder_;

    // The proof: no place outside the folder takes a new file.
    std::vector<std::string> closed = {"/", "/etc", "/usr", callerHome,
                                       fs::path(folder_).parent_path().string()};
    if (namespaced_)
        closed.insert(closed.end(), std::begin(kSharedPlaces), std::end(kSharedPlaces));
    // A place the child cannot even look into is closed to it as well: the caller's home may
    // lie behind a folder only the caller may enter.
    for (const std::string& place : closed) {
        std::error_code unreachable;
        if (fs::is_directory(place, unreachable) && Writable(place))
            return place + " is writable";
    }
    // The other half of the proof: the folder's own mount must have been spared by the remounts.
    if (!Writable(folder_))
        return folder_ + " is not writable";
    return "";
}

std::string Sandbox::ChangedOutside() const {
    // Only an account of its own makes what the sandbox left apart from what others made.
    if (!dropsRoot_)
        return "";
    gSandboxUid = uid_;
    gSince = startedAt_;
    gFolder = folder_;
    gFound.clear();
    // FTW_PHYS reports symbolic links without following them, and FTW_MOUNT keeps each walk on one
    // file system; 16 caps the directories held open at once.
    for (const char* place : kSharedPlaces)
        if (fs::is_directory(place))
            ::nftw(place, NoteNew, 16, FTW_PHYS | FTW_MOUNT);
    return gFound;
}

// Enter sets namespaced_, so the text is right only after Enter ran in the same process.
std::string Sandbox::Describe() const {
    std::string text = "folder " + folder_;
    text += dropsRoot_ ? ", run as uid " + std::to_string(uid_) : ", run as the caller";
    text += namespaced_ ? ", every other file system read-only"
                        : ", without a mount namespace: shared places checked afterwards";
    return text;
}
