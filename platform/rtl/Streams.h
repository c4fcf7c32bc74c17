// Byte streams of the run-time library: the stream base, files and memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Maps a file name as the program writes it to the name this system opens:
// a platform layer that emulates drive letters installs its own. Until one
// does, names are used as they are.
using TFileNameResolver = std::function<std::string(const std::string& fileName)>;
void SetFileNameResolver(TFileNameResolver resolver);
std::string ResolveFileName(const std::string& fileName);

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Read and Write return the number of bytes they moved.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    int64_t Size();

    // Raise EReadError ("Stream read error") / EWriteError ("Stream write
    // error") when fewer bytes move than asked for.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
};

// A file opened the way the platform opens files on Windows: a share mode
// says whether other openers may have the file open at the same time. Our
// own openers respect it through an advisory lock on the whole file.
class TFileStream : public TStream {
public:
    enum Mode : unsigned {
        fmOpenRead = 0x0000,
        fmOpenWrite = 0x0001,
        fmOpenReadWrite = 0x0002,
        fmShareExclusive = 0x0010,
        fmShareDenyWrite = 0x0020,
        fmShareDenyNone = 0x0040,
        // Creates the file, or empties an existing one.
        fmCreate = 0xFF00,
    };

    // Opens an existing file, or with fmCreate creates one, under the name
    // ResolveFileName gives; errors name the file as given. Raises
    // EFOpenError / EFCreateError with the system's text, also when another
    // opener holds the file and either side shares it with no one.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;

    // Read delivers fewer bytes than asked only at the end of the file; a
    // read that fails raises EReadError "Cannot read file "%s". %s".

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// A block of memory of a given size, readable and writable as a stream.
// When it cannot grow: EStreamError "Out of memory while expanding memory
// stream".
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(int64_t size) { SetSize(size); }

    void SetSize(int64_t size);
    uint8_t* Memory() { return bytes_.data(); }
    const uint8_t* Memory() const { return bytes_.data(); }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
};

// A read-only stream over bytes that someone else keeps alive (a resource
// linked into the program); nothing is copied.
class TReadOnlyMemoryStream : public TStream {
public:
    TReadOnlyMemoryStream(const void* data, int64_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size)
    {
    }

    const uint8_t* Memory() const { return data_; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};
