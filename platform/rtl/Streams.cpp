/*
 * Gives files and memory blocks one way to read, write and seek. TStream builds Size, ReadBuffer
 * and WriteBuffer on the three virtual calls, and the latter two turn a short count into an
 * exception. TFileStream resolves the name, opens the descriptor, locks it and holds both until it
 * is destroyed. The memory streams keep a position that may lie past the end, where Read gives
 * nothing.
 */
#include "Streams.h"

#include "Exceptions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>

namespace {
// A static inside the function is built at first use, so a resolver can be installed even while
// other files' globals are being set up.
TFileNameResolver& Resolver()
{
    static TFileNameResolver resolver;
    return resolver;
}
} // namespace

void SetFileNameResolver(TFileNameResolver resolver)
{
    Resolver() = std::move(resolver);
}

std::string ResolveFileName(const std::string& fileName)
{
    return Resolver() ? Resolver()(fileName) : fileName;
}

int64_t TStream::Size()
{
    int64_t position = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

namespace {
// Windows' words for a sharing violation: the closest system text there is
// for "another opener holds the file".
constexpr int sharingViolation = EWOULDBLOCK;

int64_t Clamp(int64_t position, int64_t size)
{
    return std::clamp<int64_t>(position, 0, size);
}
} // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName)
{
    const bool create = (mode & fmCreate) == fmCreate;
    // Without O_CLOEXEC a started program would inherit the descriptor and keep the lock alive
    // after this stream closes it.
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else if ((mode & 3) == fmOpenWrite)
        flags |= O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;

    fd_ = ::open(ResolveFileName(fileName).c_str(), flags, 0644);
    if (fd_ < 0) {
        int error = errno;
        if (create) throw EFCreateError(fileName, error);
        throw EFOpenError(fileName, error);
    }
    struct stat info {};
    // The system lets a directory be opened for reading, so it is refused here. A constructor that
    // throws gets no destructor call, hence the close by hand before each throw from here on.
    if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (create) throw EFCreateError(fileName, EISDIR);
        throw EFOpenError(fileName, EISDIR);
    }

    // An exclusive opener takes an exclusive lock; any other opener a shared
    // one, so that it is refused while someone holds the file exclusively
    // and keeps an exclusive opener out while it holds the file.
    const bool exclusive = create || (mode & 0xF0) == fmShareExclusive || (mode & 0xF0) == 0;
    // LOCK_NB makes a held file fail at once instead of waiting. A mode without share bits counts
    // as exclusive: fmOpenRead alone (0) takes LOCK_EX, while fmOpenRead with fmShareDenyNone
    // (0x40) takes LOCK_SH.
    if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int error = errno == EWOULDBLOCK ? sharingViolation : errno;
        ::close(fd_);
        fd_ = -1;
        if (create) throw EFCreateError(fileName, error);
        throw EFOpenError(fileName, error);
    }
    // Only now, holding the lock, may an existing file be emptied.
    if (create && ::ftruncate(fd_, 0) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw EFCreateError(fileName, error);
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    int64_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(fd_, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        // A short count means the end of the file; a failing read (a disk
        // error, a file that went away under us) says what the system said.
        if (n < 0) throw EReadError::ForFile(fileName_, errno);
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    int64_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        // A failure is not raised here: the caller gets the count written so far, and WriteBuffer
        // turns a short count into EWriteError.
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

namespace {
// The platform's words when a memory stream cannot grow, rather than the
// library's allocation error.
void Grow(std::vector<uint8_t>& bytes, int64_t size)
{
    try {
        // Added bytes are zero. A size beyond the vector's limit and a failed allocation both end
        // up in the catch.
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}
} // namespace

void TMemoryStream::SetSize(int64_t size)
{
    Grow(bytes_, std::max<int64_t>(size, 0));
    position_ = Clamp(position_, size);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // After a seek past the end the difference is negative and clamps to 0. With 10 bytes,
    // position 8 and count 5, 2 bytes are read.
    int64_t n =
        std::clamp<int64_t>(static_cast<int64_t>(bytes_.size()) - position_, 0, std::max<int64_t>(count, 0));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0) return 0;
    // Subtracting from the maximum tests the sum without overflowing it.
    if (count > std::numeric_limits<int64_t>::max() - position_)
        throw EStreamError("Out of memory while expanding memory stream");
    // Writing past the end leaves a gap of zeros: 10 bytes, position 15 and count 3 give 18 bytes,
    // of which 10 to 14 are zero.
    if (position_ + count > static_cast<int64_t>(bytes_.size())) Grow(bytes_, position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = origin == TSeekOrigin::soBeginning ? 0
                   : origin == TSeekOrigin::soCurrent ? position_
                                                      : static_cast<int64_t>(bytes_.size());
    // Only the lower end is limited: with 10 bytes, -4 from the end gives 6 and -20 gives 0, while
    // +5 gives 15 and the size stays 10.
    position_ = std::max<int64_t>(base + offset, 0);
    return position_;
}

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count)
{
    int64_t n = std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
    if (n > 0) std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TReadOnlyMemoryStream::Write(const void*, int64_t)
{
    // Nothing moves, so WriteBuffer raises EWriteError for a count other than zero.
    return 0;
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = origin == TSeekOrigin::soBeginning ? 0
                   : origin == TSeekOrigin::soCurrent ? position_
                                                      : size_;
    // As in TMemoryStream, a position past size_ is kept, and Read returns 0 there.
    position_ = std::max<int64_t>(base + offset, 0);
    return position_;
}
