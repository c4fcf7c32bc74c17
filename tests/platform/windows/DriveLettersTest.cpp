// Drive letters as per-user folders, with names matched without regard to
// case under them.
#include "DriveLetters.h"
#include "Files.h"
#include "Streams.h"
#include "TempFolder.h"
#include "UserEnvironment.h"
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {
// Checks how names such as c:\x become paths under a folder. The fixture points drive c at a
// folder inside a temporary one and clears that setting afterwards, because it lives outside the
// fixture and would reach later tests. The first tests use this fixed root. The later ones clear
// it themselves and change the environment, to see where the default folder lies, who may enter it
// and what happens when no home folder can be found.
class DriveLettersTest : public ::testing::Test {
protected:
    void SetUp() override { SetDriveRoot('c', root); }
    void TearDown() override { SetDriveRoot('c', ""); }

    TempFolder temp;
    // Only a name at this point: the folder is not created, which the test of first use relies on.
    std::string root = temp / "drive_c";
};

void Touch(const std::string& path)
{
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // The folder must exist already, since a stream creates none.
    std::ofstream(path) << "x";
}
} // namespace

TEST_F(DriveLettersTest, EveryPartTakesTheSpellingOfAnExistingEntry)
{
    std::filesystem::create_directories(root + "/Relatorios/Antigos");
    Touch(root + "/Relatorios/Layout.LOB");

    // Parts are matched one after the other, and a part without a match keeps its own spelling:
    // antigos becomes Antigos, but novo.lob stays. A doubled backslash counts as one separator,
    // and a bare drive gives the root without a slash at the end.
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
    // A digit before the colon is no drive letter, a letter without a colon is no drive, and
    // backslashes in a relative name are not turned round.
    for (const char* name : {"/tmp/Banco.FDB", "relative\\name.lob", "", "1:\\x", "c"})
        EXPECT_EQ(ResolveDriveName(name), name) << name;
}

TEST_F(DriveLettersTest, TheExactSpellingWinsOverAnotherCase)
{
    std::filesystem::create_directories(root);
    Touch(root + "/a.lob");
    Touch(root + "/A.lob");
    EXPECT_EQ(ResolveDriveName("c:\\A.lob"), root + "/A.lob");
    // Neither file matches exactly here, and the choice between them is still fixed: A.lob, whose
    // first letter has the lower code.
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
        // The inner block closes this stream before the same file is opened again for exclusive
        // use.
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
    // Takes back the root from SetUp, or the default folder would not be used.
    SetDriveRoot('c', "");
    {
        ScopedEnvironment environment({{"XDG_DATA_HOME", temp.Path().string()}});
        // A capital letter still gives a folder name in small letters.
        EXPECT_EQ(DriveRoot('C'), temp / "relatorio-inicial/drive_c");
        EXPECT_EQ(DriveRoot('d'), temp / "relatorio-inicial/drive_d");
    }
    {
        // A relative data folder is no folder of the user's.
        ScopedEnvironment environment({{"XDG_DATA_HOME", "relative"}, {"HOME", temp / "home"}});
        EXPECT_EQ(DriveRoot('c'), temp / "home/.local/share/relatorio-inicial/drive_c");
    }
    {
        // Without HOME the user database says where the home folder is.
        ScopedEnvironment environment(WithoutHomeVariables());
        // With an empty home the expected path below would start at the file system's root and the
        // comparison would mean nothing.
        ASSERT_FALSE(HomeInUserDatabase().empty());
        EXPECT_EQ(DriveRoot('c'), HomeInUserDatabase() + "/.local/share/relatorio-inicial/drive_c");
    }
}

TEST_F(DriveLettersTest, TheFoldersMadeForADriveAreTheOwnersAlone)
{
    SetDriveRoot('c', "");
    // Made by the test itself, so its mode is not among those checked. The four folders below it
    // are the ones created for the drive.
    std::filesystem::create_directory(temp / "home");
    ScopedEnvironment environment({{"XDG_DATA_HOME", std::nullopt}, {"HOME", temp / "home"}});
    {
        TFileStream file("c:\\rel_inicial.lob", TFileStream::fmCreate);
    }
    EXPECT_TRUE(
        std::filesystem::exists(temp / "home/.local/share/relatorio-inicial/drive_c/rel_inicial.lob"));
    for (const char* folder : {".local", ".local/share", ".local/share/relatorio-inicial",
                               ".local/share/relatorio-inicial/drive_c"}) {
        // The word struct is needed, as the function stat hides the type of the same name.
        struct stat info {};
        ASSERT_EQ(::stat((temp / "home/" + folder).c_str(), &info), 0) << folder;
        // The mask drops the file type bits. What remains must be full access for the owner and
        // none for the group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(DriveLettersTest, AUserWithoutAHomeFolderHasNoDriveAndIsToldSo)
{
    if (!CanBecomeAnUnknownUser()) GTEST_SKIP() << "taking a user id that the user database lacks needs root";
    SetDriveRoot('c', "");
    const std::string outcome = AsUnknownUser([] {
        // These two calls report failure by returning false, whereas the writes below throw. The
        // results are gathered as text and compared once the lambda has returned.
        std::string seen = FileExists("c:\\rel_inicial.lob") ? "exists; " : "absent; ";
        seen += DeleteFile("c:\\rel_inicial.lob") ? "deleted; " : "not deleted; ";
        try {
            WriteNewFile("c:\\rel_inicial.lob", "x", 1);
            return seen + "written";
        } catch (const EUserFolderError& e) {
            seen += "write refused; ";
        }
        // The file streams, through the drive letters, are refused the same way.
        try {
            TFileStream file("c:\\rel_inicial.lob", TFileStream::fmCreate);
            return seen + "created a file at " + ResolveDriveName("c:\\rel_inicial.lob");
        } catch (const EUserFolderError& e) {
            return seen + "stream refused: " + e.Message;
        }
    });
    // Searching backwards from position 0 tests for a prefix, so the message may go on after the
    // part about the home folder.
    EXPECT_EQ(
        outcome.rfind(std::string("absent; not deleted; write refused; stream refused: ") + noHomeFolder, 0),
        0u)
        << outcome;
}
