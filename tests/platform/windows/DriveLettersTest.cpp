// Drive letters as per-user folders, with names matched without regard to
// case under them.
#include "DriveLetters.h"
#include "Streams.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {
class DriveLettersTest : public ::testing::Test {
protected:
    void SetUp() override { SetDriveRoot('c', root); }
    void TearDown() override { SetDriveRoot('c', ""); }

    TempFolder temp;
    std::string root = temp / "drive_c";
};

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}
} // namespace

TEST_F(DriveLettersTest, EveryPartTakesTheSpellingOfAnExistingEntry)
{
    std::filesystem::create_directories(root + "/Relatorios/Antigos");
    Touch(root + "/Relatorios/Layout.LOB");

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"c:\\relatorios\\layout.lob", root + "/Relatorios/Layout.LOB"},
        {"C:\\RELATORIOS\\LAYOUT.LOB", root + "/Relatorios/Layout.LOB"},
        {"c:/Relatorios/layout.lob", root + "/Relatorios/Layout.LOB"},
        {"c:\\relatorios\\\\antigos\\novo.lob", root + "/Relatorios/Antigos/novo.lob"},
        {"C:\\rel_inicial.lob", root + "/rel_inicial.lob"},
        {"c:\\", root},
        {"c:", root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveDriveName(c.name), c.expected) << c.name;
}

TEST_F(DriveLettersTest, NamesWithoutADriveLetterAreLeftAsTheyAre)
{
    for (const char* name : {"/tmp/Banco.FDB", "relative\\name.lob", "", "1:\\x", "c"})
        EXPECT_EQ(ResolveDriveName(name), name) << name;
}

TEST_F(DriveLettersTest, TheExactSpellingWinsOverAnotherCase)
{
    std::filesystem::create_directories(root);
    Touch(root + "/a.lob");
    Touch(root + "/A.lob");
    EXPECT_EQ(ResolveDriveName("c:\\A.lob"), root + "/A.lob");
    EXPECT_EQ(ResolveDriveName("c:\\a.LOB"), root + "/A.lob");
}

TEST_F(DriveLettersTest, TheDriveFolderIsCreatedOnFirstUse)
{
    ASSERT_FALSE(std::filesystem::exists(root));
    ResolveDriveName("c:\\rel_inicial.lob");
    EXPECT_TRUE(std::filesystem::is_directory(root));
}

TEST_F(DriveLettersTest, BothSpellingsOfTheBlobFileOpenOneFileThroughFileStreams)
{
    {
        TFileStream out("c:\\rel_inicial.lob", TFileStream::fmCreate);
        out.WriteBuffer("abc", 3);
    }
    TFileStream in("C:\\REL_INICIAL.LOB", TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    char bytes[3] = {};
    in.ReadBuffer(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_TRUE(std::filesystem::exists(root + "/rel_inicial.lob"));
}

TEST_F(DriveLettersTest, TheDefaultFolderLiesInTheUsersDataFolder)
{
    SetDriveRoot('c', "");
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", temp.Path().c_str(), 1);
    EXPECT_EQ(DriveRoot('C'), temp / "relatorio-inicial/drive_c");
    EXPECT_EQ(DriveRoot('d'), temp / "relatorio-inicial/drive_d");
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
