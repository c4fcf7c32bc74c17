#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(path_, std::ios::binary) << std::string("0123456789\0tail", 15);
    }
    void TearDown() override { std::filesystem::remove_all(path_); }

    std::string path_ = (std::filesystem::temp_directory_path() / ("streams-" + std::to_string(::getpid()))).string();
};

TEST_F(FileStreamTest, ReadsAtAPositionAndReportsShortReads)
{
    TFileStream file(path_, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    EXPECT_EQ(file.Size(), 15);
    char buffer[8] = {};
    file.SetPosition(8);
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
            TFileStream second(path_, TFileStream::fmOpenRead | TFileStream::fmShareDenyNone);
            FAIL();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message, "Cannot open file \"" + path_ +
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
    std::filesystem::create_directory(path_);
    EXPECT_THROW(TFileStream(path_, TFileStream::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(path_, TFileStream::fmCreate), EFCreateError);
}

TEST_F(FileStreamTest, OpensTheNameTheResolverGivesAndReportsTheNameAsGiven)
{
    SetFileNameResolver([&](const std::string& name) { return name == "C:\\data.lob" ? path_ : name + ".none"; });
    {
        TFileStream file("C:\\data.lob", TFileStream::fmOpenRead);
        EXPECT_EQ(file.Size(), 15);
    }
    try {
        TFileStream missing("D:\\other.lob", TFileStream::fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message, "Cannot open file \"D:\\other.lob\". No such file or directory.");
    }
    SetFileNameResolver(nullptr);
}

TEST(MemoryStream, HoldsExactlyItsSize)
{
    TMemoryStream memory(4);
    EXPECT_EQ(memory.Size(), 4);
    memory.WriteBuffer("abcdef", 6);
    EXPECT_EQ(memory.Size(), 6);
    memory.SetPosition(0);
    char buffer[6];
    memory.ReadBuffer(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");

    TReadOnlyMemoryStream view("xyz", 3);
    EXPECT_EQ(view.Write("a", 1), 0);
    EXPECT_THROW(view.WriteBuffer("a", 1), EWriteError);
    EXPECT_EQ(view.Read(buffer, 6), 3);
}

} // namespace
