/*
 * Exercises file and memory streams against real files, /proc entries and plain buffers. The file
 * tests share a fixture that writes a small file before each test and removes whatever stands at
 * its path afterwards. Much of the checking is about failure: which exception type is raised,
 * which file name it reports and that the system's reason is passed on. The memory tests cover
 * growth, its limits and a read-only view.
 */
#include "Streams.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

class FileStreamTest : public testing::Test {
protected:
    // The length of 15 is given because the text holds a zero byte, at which a plain C string
    // would end: ten digits, the zero and "tail".
    void SetUp() override { std::ofstream(path_, std::ios::binary) << std::string("0123456789\0tail", 15); }
    // remove_all copes with a file, a folder or nothing at all, and the tests leave more than one
    // of these behind.
    void TearDown() override { std::filesystem::remove_all(path_); }

    // The process id keeps test processes that run at the same time off each other's file.
    std::string path_ =
        (std::filesystem::temp_directory_path() / ("streams-" + std::to_string(::getpid()))).string();
};

TEST_F(FileStreamTest, ReadsAtAPositionAndReportsShortReads)
{
    TFileStream file(path_, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    EXPECT_EQ(file.Size(), 15);
    char buffer[8] = {};
    file.SetPosition(8);
    // From position 8 only 15 - 8 = 7 bytes are left, so a request for 8 returns 7 without an
    // error.
    EXPECT_EQ(file.Read(buffer, 8), 7);
    EXPECT_EQ(std::string(buffer, 7), std::string("89\0tail", 7));
    file.SetPosition(2);
    EXPECT_THROW(file.ReadBuffer(buffer, 20), EReadError);
}

TEST_F(FileStreamTest, AnExclusiveOpenerKeepsEveryOtherOpenerOut)
{
    {
        TFileStream first(path_, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
        try {
            // Sharing on the second opener's side does not help: the first one's exclusive mode
            // decides.
            TFileStream second(path_, TFileStream::fmOpenRead | TFileStream::fmShareDenyNone);
            FAIL();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message,
                      "Cannot open file \"" + path_ +
                          "\". The process cannot access the file because it is being used by another "
                          "process.");
        }
    }
    // Closed again: the next opener gets it.
    TFileStream again(path_, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    // And a sharing opener keeps an exclusive one out.
    TFileStream::Mode shared = TFileStream::fmShareDenyNone;
    EXPECT_THROW(TFileStream(path_, TFileStream::fmOpenRead | shared), EFOpenError);
}

TEST_F(FileStreamTest, OpeningAMissingFileOrAFolderFails)
{
    std::filesystem::remove(path_);
    EXPECT_THROW(TFileStream(path_, TFileStream::fmOpenRead), EFOpenError);
    // The folder takes the file's old path. Opening and creating both fail on it, but with
    // different exception types.
    std::filesystem::create_directory(path_);
    EXPECT_THROW(TFileStream(path_, TFileStream::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(path_, TFileStream::fmCreate), EFCreateError);
}

// A read that fails is an error that names the file and gives the system's
// text, not a short read that passes for the end of the file.
TEST(FileStreamReadErrors, AFailingReadOrAFileThatVanishesRaisesReadErrorWithTheSystemsText)
{
    char buffer[16];
    {
        // Opens, but no read succeeds: there is nothing at address 0.
        TFileStream memory("/proc/self/mem", TFileStream::fmOpenRead | TFileStream::fmShareDenyNone);
        try {
            memory.Read(buffer, sizeof buffer);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message, "Cannot read file \"/proc/self/mem\". Input/output error.");
        }
    }

    // A file that goes away while it is open: a process's status once the
    // process has ended.
    pid_t child = ::fork();
    // Stops the test if fork failed. With child at -1, the kill below would signal every process
    // this user may signal.
    ASSERT_GE(child, 0);
    // The child only waits to be killed and must never run on into the rest of the test.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    // Must be opened while the child lives. The waitpid before the read matters too: an ended
    // process keeps its /proc entry until its parent has reaped it.
    TFileStream file(status, TFileStream::fmOpenRead | TFileStream::fmShareDenyNone);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    try {
        file.ReadBuffer(buffer, sizeof buffer);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "Cannot read file \"" + status + "\". No such process.");
    }
}

TEST_F(FileStreamTest, OpensTheNameTheResolverGivesAndReportsTheNameAsGiven)
{
    SetFileNameResolver(
        [&](const std::string& name) { return name == "C:\\data.lob" ? path_ : name + ".none"; });
    {
        TFileStream file("C:\\data.lob", TFileStream::fmOpenRead);
        EXPECT_EQ(file.Size(), 15);
    }
    try {
        TFileStream missing("D:\\other.lob", TFileStream::fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // The resolver turned this name into "D:\other.lob.none", which does not exist. The
        // message still shows the name the caller passed.
        EXPECT_EQ(e.Message, "Cannot open file \"D:\\other.lob\". No such file or directory.");
    }
    // The resolver refers to this test's path_, so it must not stay set after the test object is
    // gone.
    SetFileNameResolver(nullptr);
}

TEST(MemoryStream, HoldsExactlyItsSize)
{
    TMemoryStream memory(4);
    EXPECT_EQ(memory.Size(), 4);
    memory.WriteBuffer("abcdef", 6);
    // The 4 given at construction is a size, not a position: writing starts at 0, so six bytes
    // make the size 6 and not 10.
    EXPECT_EQ(memory.Size(), 6);
    memory.SetPosition(0);
    char buffer[6];
    memory.ReadBuffer(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");

    // Growth that the memory cannot hold is the platform's stream error.
    const int64_t huge = std::numeric_limits<int64_t>::max();
    try {
        memory.SetSize(huge);
        ADD_FAILURE() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message, "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(memory.Size(), 6) << "the stream keeps what it held";
    // Seeking past the end is allowed, and only the writes fail. Four bytes from here would end at
    // huge + 2, beyond int64_t. One byte would end at huge - 1, which fits the type but not the
    // memory.
    memory.Seek(huge - 2, TSeekOrigin::soBeginning);
    EXPECT_THROW(memory.Write("abcd", 4), EStreamError);
    EXPECT_THROW(memory.Write("a", 1), EStreamError);

    TReadOnlyMemoryStream view("xyz", 3);
    // Write reports that it took nothing, and WriteBuffer, which needs all its bytes written,
    // turns the same refusal into an exception.
    EXPECT_EQ(view.Write("a", 1), 0);
    EXPECT_THROW(view.WriteBuffer("a", 1), EWriteError);
    EXPECT_EQ(view.Read(buffer, 6), 3);
}

} // namespace
