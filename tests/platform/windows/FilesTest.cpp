// Windows' file operations over the drive letters: existence, deletion and
// the creation of a new file written in one go.
#include "Files.h"
#include "DriveLetters.h"
#include "Exceptions.h"
#include "Streams.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>

namespace {
// Points drive letter c at a folder inside a fresh temporary folder, so that "c:\\x" in a test
// means root + "/x" on disk.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDriveRoot('c', root);
        std::filesystem::create_directories(root);
    }
    // gtest calls TearDown before the fixture's members are destroyed, so the drive letter lets go
    // of root before temp deletes it.
    void TearDown() override { SetDriveRoot('c', ""); }

    // Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty
    // string, which a comparison with real contents then reports.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder temp;
    // Must stay declared after temp, whose path its initialiser uses.
    std::string root = temp / "drive_c";
};

// A limit on the size of the files this process writes: a write past it
// comes back short instead of raising a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers the soft limit and leaves the hard one alone, so the destructor can raise it
        // again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};
} // namespace

TEST_F(FilesTest, OnlyAFileExistsAFolderDoesNot)
{
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // lookups, which spell its name in other cases.
    std::ofstream(root + "/Arquivo.lob") << "x";
    std::filesystem::create_directory(root + "/Pasta");
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {
        {"c:\\arquivo.lob", true}, {"C:\\ARQUIVO.LOB", true}, {"c:\\pasta", false}, {"c:\\nada.lob", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST_F(FilesTest, DeleteRemovesAFileAndRefusesEverythingElse)
{
    std::ofstream(root + "/rel_inicial.lob") << "x";
    std::filesystem::create_directory(root + "/pasta");
    EXPECT_TRUE(DeleteFile("C:\\Rel_Inicial.lob"));
    EXPECT_FALSE(std::filesystem::exists(root + "/rel_inicial.lob"));
    // The same name again, now with no file behind it: a missing file gives false, not an
    // exception.
    EXPECT_FALSE(DeleteFile("c:\\rel_inicial.lob"));
    EXPECT_FALSE(DeleteFile("c:\\pasta"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/pasta"));
}

TEST_F(FilesTest, ANewFileGetsEveryByteNulBytesIncluded)
{
    // The length 10 (7 characters, CR, LF and NUL) is given because a plain literal would end at
    // the NUL; the whole is 10 + 70000 + 1 = 70011 bytes.
    std::string bytes = std::string("<?xml?>\r\n\0", 10) + std::string(70000, 'z') + std::string(1, '\0');
    TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    WriteNewFile("c:\\rel_inicial.lob", stream);
    EXPECT_EQ(Read(root + "/rel_inicial.lob"), bytes);
}

TEST_F(FilesTest, AnExistingEntryOfThatNameIsNeverOverwritten)
{
    std::ofstream(root + "/rel_inicial.lob") << "old";
    std::filesystem::create_directory(root + "/pasta.lob");
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"c:\\REL_INICIAL.LOB", EEXIST}, {"c:\\pasta.lob", EISDIR}};
    for (const auto& c : cases) {
        try {
            WriteNewFile(c.name, "new", 3);
            ADD_FAILURE() << c.name << " was created";
        } catch (const EFCreateError& error) {
            // The message quotes the name as the caller wrote it, drive letter and case included,
            // not the path on disk.
            EXPECT_EQ(error.Message,
                      std::string("Cannot create file \"") + c.name + "\". " + SysErrorMessage(c.error));
        }
    }
    EXPECT_EQ(Read(root + "/rel_inicial.lob"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/pasta.lob"));
}

TEST_F(FilesTest, AFolderThatCannotBeReachedGivesTheCreateError)
{
    std::ofstream(root + "/arquivo") << "x";
    try {
        WriteNewFile("c:\\arquivo\\rel_inicial.lob", "x", 1);
        FAIL() << "created inside a file";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message,
                  "Cannot create file \"c:\\arquivo\\rel_inicial.lob\". " + SysErrorMessage(ENOTDIR));
    }
}

TEST_F(FilesTest, AWriteThatStopsPartWayLeavesNoFile)
{
    std::string bytes(256 * 1024, 'r');
    {
        // Cuts the write of 262144 bytes off at 65536; the inner block lifts the limit again
        // before the checks after it.
        FileSizeLimit limit(64 * 1024);
        try {
            WriteNewFile("c:\\rel_inicial.lob", bytes.data(), static_cast<int64_t>(bytes.size()));
            ADD_FAILURE() << "the whole file was written";
        } catch (const EWriteError& error) {
            EXPECT_EQ(error.Message, "Stream write error");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/rel_inicial.lob"));
    EXPECT_FALSE(FileExists("c:\\rel_inicial.lob"));
}
