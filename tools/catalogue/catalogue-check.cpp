// catalogue-check SCRIPT ARCHIVE: confirms that a seed script and a report
// archive fit together and have the shape the tool relies on. Exit 0 when all
// invariants hold, 1 (with one message per line) when some break, 2 when a
// file cannot be read.
#include "CatalogueCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The file's bytes, or none after saying on standard error what failed: the
// system's text for a folder, a missing file or a failing read alike.
std::optional<std::string> ReadFile(const char* path)
{
    auto fail = [&](int error) -> std::optional<std::string> {
        std::cerr << "catalogue-check: cannot read " << path << ": " << std::strerror(error) << "\n";
        return std::nullopt;
    };
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: catalogue-check SCRIPT ARCHIVE\n";
        return 2;
    }
    auto script = ReadFile(argv[1]);
    if (!script) return 2;
    auto archive = ReadFile(argv[2]);
    if (!archive) return 2;
    auto messages = CheckCatalogue(*script, *archive);
    for (const auto& m : messages)
        std::cout << m << "\n";
    return messages.empty() ? 0 : 1;
}
