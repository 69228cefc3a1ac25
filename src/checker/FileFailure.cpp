// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFailure.h"

#include "PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zindel {

std::string FileFailure(int code, Access access) {
    switch (code) {
    case 2:
        return "nicht gefunden";
    case 3:
        return "der Ordner fehlt oder der Name ist ungültig";
    case 4:
        return "zu viele Dateien offen";
    case 5:
        return access == Access::Read ? "keine Leserechte" : "keine Schreibrechte";
    case 8:
        return "nicht genug Speicher";
    case 21:
        return "das Laufwerk ist nicht bereit";
    case 32:
        return "von einem anderen Programm belegt";
    case 80:
        return "die Datei gibt es schon";
    case 109:
        return "der Empfänger hat die Verbindung beendet";
    case 112:
        return "der Datenträger ist voll";
    case 223:
        return "die Datei wird zu groß";
    case 1117:
        return "Lesefehler des Datenträgers";
    case 1921:
        return "zu viele Verweise hintereinander";
    default:
        return "Ein-/Ausgabefehler " + std::to_string(code);
    }
}

int OpenInput(const std::string& path, const std::string& what) {
    const auto fail = [&](const std::string& why) {
        return InputError(path + ": " + what + " nicht lesbar: " + why);
    };
    // Not blocking, so that a pipe cannot make the open wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw fail(FileFailure(FileErrorCode(errno, path), Access::Read));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // A pipe or a device may deliver bytes without end.
        throw fail(S_ISDIR(st.st_mode) ? "ein Ordner, keine Datei"
                                       : "keine gewöhnliche Datei (ein Gerät oder eine Pipe)");
    }
    return fd;
}

std::string ReadInput(const std::string& path, const WholeInput& input) {
    const Descriptor fd(OpenInput(path, input.what));
    std::string bytes;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InputError(NotReadable(path, input) +
                             FileFailure(FileErrorCode(errno, path), Access::Read));
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(n) > input.most)
            throw InputError(TooLarge(path, input));
        bytes.append(piece, static_cast<std::size_t>(n));
    }
}

} // namespace zindel
