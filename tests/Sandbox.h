// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder that a child process may write, and nothing else: for tests that drive the real
// file dialogs with random input, which can create, rename and delete whatever their user may.
//
// As root, the child gives up root for the "nobody" account; where the kernel allows, it also
// gets a mount namespace of its own in which every file system but the folder is read-only, so
// that even the places every user may write (/tmp, /var/tmp, /dev/shm) are closed to it. Before
// the child runs anything it proves the point by trying to write outside the folder, and after
// it ended the parent looks for anything the child's account made outside the folder.
#include <string>
#include <vector>

#include <sys/types.h>

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Folder() const { return folder_; }

    // Copies a file into the folder, for the child to read whatever the caller's folders allow.
    void Bring(const std::string& from, const std::string& name) const;

    // In the child: closes everything but the folder, drops root, points HOME and the other
    // per-user places into the folder and makes it the working folder. Gives "" or why the
    // sandbox does not hold.
    std::string Enter() const;

    // In the parent, after the child ended: what the child's account changed outside the
    // folder, one path a line, or "".
    std::string ChangedOutside() const;

    // How the sandbox was made, for the log.
    std::string Describe() const;

private:
    pid_t owner_; // the parent, which alone removes the folder
    std::string folder_;
    uid_t uid_;
    gid_t gid_;
    bool dropsRoot_;
    mutable bool namespaced_ = false;
    long long startedAt_; // seconds, to find what the child made
};
