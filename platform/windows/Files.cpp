#include "Files.h"

#include "DriveLetters.h"
#include "Exceptions.h"
#include "Streams.h"
#include "UserFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool FileExists(const std::string& fileName)
{
    try {
        struct stat info {};
        return ::stat(ResolveDriveName(fileName).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    } catch (const EUserFolderError&) {
        return false; // no drive folder, so no file in it
    }
}

bool DeleteFile(const std::string& fileName)
{
    try {
        return ::unlink(ResolveDriveName(fileName).c_str()) == 0;
    } catch (const EUserFolderError&) {
        return false;
    }
}

void WriteNewFile(const std::string& fileName, const void* data, int64_t size)
{
    const std::string path = ResolveDriveName(fileName);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        int error = errno;
        struct stat info {};
        // Windows calls a folder in the way a refusal, not an existing file.
        if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
        throw EFCreateError(fileName, error);
    }
    // Shared with no one: the run-time library's file streams honour the lock.
    ::flock(fd, LOCK_EX | LOCK_NB);

    const auto* bytes = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    const bool closed = ::close(fd) == 0;
    if (done != size || !closed) {
        // A shorter file would pass for the archive at the next click.
        ::unlink(path.c_str());
        throw EWriteError("Stream write error");
    }
}

void WriteNewFile(const std::string& fileName, TReadOnlyMemoryStream& stream)
{
    WriteNewFile(fileName, stream.Memory(), stream.Size());
}
