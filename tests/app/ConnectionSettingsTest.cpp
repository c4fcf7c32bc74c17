// The connection's user name and password: settings in a per-user file that
// the tool creates, owner-only, with the defaults.
#include "AppFixture.h"

#include "ConnectionSettings.h"
#include "Database.h"
#include "UserFolders.h"

#include "../platform/windows/UserEnvironment.h"

#include <sys/stat.h>

namespace {
class ConnectionSettingsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The base SetUp writes a settings file when a test server is configured. Removing it lets
        // every test here begin without one, server or not.
        std::filesystem::remove(settingsFile);
    }
};
} // namespace

TEST_F(ConnectionSettingsTest, AMissingFileIsCreatedOwnerOnlyWithTheDefaults)
{
    CreateForm();
    EXPECT_EQ(form->Database1->DBParams().Lines(),
              (std::vector<std::string>{"user_name=SYSDBA", "password=quillbrow"}));
    struct stat info {};
    // The mode may be read only after stat has succeeded, hence ASSERT. The mask 0777 then strips
    // the file type bits, leaving the permissions.
    ASSERT_EQ(::stat(settingsFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(settingsFile).find("password=quillbrow"), std::string::npos);
}

TEST_F(ConnectionSettingsTest, TheFileGivesTheNameAndPasswordAndDefaultsFillTheGaps)
{
    // The first case has a second "=" inside the value, so only the first one may split the line.
    // A key with nothing after it counts as given and stays empty; only an absent key takes its
    // default, as the last case shows for both keys.
    struct Case {
        std::string file;
        TConnectionSettings expected;
    } cases[] = {
        {"[connection]\nuser_name=OPERADOR\npassword=s3gr=edo\n", {"OPERADOR", "s3gr=edo"}},
        // INI text: a value with ";" in it is quoted.
        {"[connection]\npassword=\"a;b c\"\n", {"SYSDBA", "a;b c"}},
        {"[connection]\npassword=outra\n", {"SYSDBA", "outra"}},
        {"[connection]\nuser_name=OPERADOR\n", {"OPERADOR", "quillbrow"}},
        {"[connection]\nuser_name=SYSDBA\npassword=\n", {"SYSDBA", ""}},
        {"", {"SYSDBA", "quillbrow"}},
    };
    for (const auto& c : cases) {
        WriteSettings(c.file);
        TConnectionSettings read = ReadConnectionSettings();
        EXPECT_EQ(read.UserName, c.expected.UserName) << c.file;
        EXPECT_EQ(read.Password, c.expected.Password) << c.file;
        // Defaults that fill a gap must not be written back, and an empty file counts as existing
        // too.
        EXPECT_EQ(ReadFile(settingsFile), c.file) << "an existing file is left as it is";
    }
}

TEST_F(ConnectionSettingsTest, TheWindowsConnectionTakesTheSettings)
{
    WriteSettings("[connection]\nuser_name=OPERADOR\npassword=segredo\n");
    CreateForm();
    EXPECT_EQ(form->Database1->DBParams().Lines(),
              (std::vector<std::string>{"user_name=OPERADOR", "password=segredo"}));
    // The value has to be readable in both forms, as a line of DBParams and through ConnectParams.
    EXPECT_EQ(form->Database1->ConnectParams().Password(), "segredo");
}

TEST_F(ConnectionSettingsTest, TheDefaultFileLiesInTheUsersOwnSettingsFolder)
{
    // An empty name drops the path that SetUp chose and brings back the default one, which depends
    // on the environment set in each block below.
    SetConnectionSettingsFileName("");
    {
        ScopedEnvironment environment({{"XDG_CONFIG_HOME", temp / "settings"}});
        EXPECT_EQ(ConnectionSettingsFileName(), temp / "settings/relatorio-inicial/connection.ini");
    }
    {
        // XDG_CONFIG_HOME would win over HOME, so it has to be absent for the fallback to show.
        ScopedEnvironment environment({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", temp / "home"}});
        EXPECT_EQ(ConnectionSettingsFileName(), temp / "home/.config/relatorio-inicial/connection.ini");
    }
    {
        // Without HOME the user database says where the home folder is.
        ScopedEnvironment environment(WithoutHomeVariables());
        // With an empty home folder the expected path would begin at "/.config", so the comparison
        // would prove nothing.
        ASSERT_FALSE(HomeInUserDatabase().empty());
        EXPECT_EQ(ConnectionSettingsFileName(),
                  HomeInUserDatabase() + "/.config/relatorio-inicial/connection.ini");
    }
}

TEST_F(ConnectionSettingsTest, TheFoldersMadeForTheFileAreTheOwnersAlone)
{
    SetConnectionSettingsFileName("");
    ScopedEnvironment environment({{"XDG_CONFIG_HOME", temp / "settings"}});
    // This read creates both folders and the file; none of them exists in the fresh temp folder
    // before it.
    EXPECT_EQ(ReadConnectionSettings().Password, "quillbrow");
    for (const char* folder : {"settings", "settings/relatorio-inicial"}) {
        struct stat info {};
        ASSERT_EQ(::stat((temp / folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    struct stat info {};
    ASSERT_EQ(::stat((temp / "settings/relatorio-inicial/connection.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConnectionSettingsTest, AUserWithoutAHomeFolderIsToldSoAndNoSharedFileServes)
{
    if (!CanBecomeAnUnknownUser()) GTEST_SKIP() << "taking a user id that the user database lacks needs root";
    SetConnectionSettingsFileName("");
    // A successful read would return text starting with "read ", which fails the prefix check
    // below; whatever follows the expected message is left open.
    const std::string outcome = AsUnknownUser([] { return "read " + ReadConnectionSettings().UserName; });
    EXPECT_EQ(outcome.rfind(std::string("raised: ") + noHomeFolder, 0), 0u) << outcome;
}
