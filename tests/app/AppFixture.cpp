/*
 * Prepares what a window test needs and takes it away again: databases created and queried by
 * running isql on script files, a settings file and a drive C inside the test's temp folder, and
 * the window itself. SetUp has to run before a form is created, because it points the settings and
 * the drive at the temp folder, and TearDown deletes the form before it undoes either. WatchRun
 * and WatchErrors wrap handlers the form has already set, so they need a form first; what they see
 * goes into vectors that the test compares afterwards.
 */
#include "AppFixture.h"

#include "Application.h"
#include "RunCommand.h"
#include "ConnectionSettings.h"
#include "DriveLetters.h"
#include "ResourceStream.h"
#include "SqlScripter.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
// An unset variable comes out as an empty string, because building a std::string from the null
// pointer of getenv would be undefined.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Run(const std::string& command)
{
    return RunCommand(command).output;
}

std::string IsqlCommand(const std::string& inputFile, const std::string& database)
{
    std::string command =
        "isql-fb -q -user '" + TestServer::User() + "' -password '" + TestServer::Password() + "'";
    // The constructor of TestDatabase passes no database name, since its script creates the
    // database; Isql passes the path and so starts out connected.
    if (!database.empty()) command += " '" + TestServer::ServerText() + ":" + database + "'";
    return command + " -i '" + inputFile + "'";
}
} // namespace

bool TestServer::Available()
{
    return !Env("FB_TEST_HOST").empty();
}
std::string TestServer::Host()
{
    return Env("FB_TEST_HOST");
}
std::string TestServer::Port()
{
    return Env("FB_TEST_PORT");
}
std::string TestServer::User()
{
    return Env("FB_TEST_USER");
}
std::string TestServer::Password()
{
    return Env("FB_TEST_PASSWORD");
}
std::string TestServer::Folder()
{
    return Env("FB_TEST_DIR");
}

std::string CurrentTestName()
{
    // current_test_info() is null while no test is running, so call this only from a test body,
    // SetUp or TearDown.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // The result serves as a file name, and parameterised tests have slashes in theirs:
    // "Inst/Suite" with "Case/0" becomes "Inst_Suite_Case_0".
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

TestDatabase::TestDatabase(const std::string& name, const std::string& schema)
    : path_(TestServer::Folder() + "/" + name + ".fdb")
{
    // CREATE DATABASE fails on an existing file, so one left by an aborted run has to go first.
    std::remove(path_.c_str());
    std::string input = path_ + ".sql";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before isql opens it.
    std::ofstream(input) << "create database '" << TestServer::ServerText() << ":" << path_ << "' user '"
                         << TestServer::User() << "' password '" << TestServer::Password() << "';\n"
                         << schema << "\ncommit;\n";
    std::string output = Run(IsqlCommand(input, ""));
    std::remove(input.c_str());
    // Output of any kind counts as an error report. ADD_FAILURE marks the test as failed and
    // carries on, as ASSERT macros cannot be used in a constructor.
    if (!output.empty()) ADD_FAILURE() << "creating " << path_ << ": " << output;
}

TestDatabase::~TestDatabase()
{
    std::remove(path_.c_str());
}

std::string TestDatabase::Isql(const std::string& sql) const
{
    std::string input = path_ + ".query.sql";
    std::ofstream(input) << "set heading off;\n" << sql << "\n";
    std::string output = Run(IsqlCommand(input, path_));
    std::remove(input.c_str());
    // Whitespace runs become one space, trimmed at both ends.
    std::string compact;
    for (char c : output) {
        bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank) {
            // Leading blanks are dropped because compact is still empty: "\n  58 \n\n 698\n"
            // becomes "58 698 " here and loses its last space after the loop.
            if (!compact.empty() && compact.back() != ' ') compact += ' ';
        } else {
            compact += c;
        }
    }
    if (!compact.empty() && compact.back() == ' ') compact.pop_back();
    return compact;
}

void AppFixture::SetUp()
{
    SetDriveRoot('c', temp / "drive_c");
    settingsFile = temp / "config/connection.ini";
    SetConnectionSettingsFileName(settingsFile);
    if (TestServer::Available())
        WriteSettings("[connection]\nuser_name=" + TestServer::User() +
                      "\npassword=" + TestServer::Password() + "\n");
}

void AppFixture::TearDown()
{
    delete form;
    form = nullptr;
    // Only what CreateForm registered is removed; the program's linked resources must stay for
    // later tests in the same process.
    if (registeredResources_) {
        UnregisterResource(SeedScriptResource, RT_RCDATA);
        UnregisterResource("#" + std::to_string(ReportArchiveResource), RT_RCDATA);
    }
    SetConnectionSettingsFileName("");
    SetDriveRoot('c', "");
}

void AppFixture::CreateForm()
{
    registeredResources_ = true;
    // Fill script and archive before calling CreateForm, as their addresses and sizes are taken
    // here.
    RegisterResource(SeedScriptResource, RT_RCDATA, script.data(), script.size());
    RegisterResource("#" + std::to_string(ReportArchiveResource), RT_RCDATA, archive.data(), archive.size());
    form = new TForm1(Application);
}

void AppFixture::CreateFormWithProgramResources()
{
    form = new TForm1(Application);
}

void AppFixture::UseDatabase(const TestDatabase& database)
{
    form->Edit1->SetText(TestServer::ServerText());
    form->Edit2->SetText(database.Path());
}

void AppFixture::WatchRun()
{
    auto before = form->SqlScripter1->BeforeStatementExecute;
    // The old handler is captured as a copy; calling the member from inside its own replacement
    // would recurse without end.
    form->SqlScripter1->BeforeStatementExecute = [this, before](TComponent* sender, int line, int number,
                                                                const TStatementDesc& desc,
                                                                TStrings* statement) {
        before(sender, line, number, desc, statement);
        logAtStatement.push_back(form->Memo1->Lines().Lines());
    };
    WatchErrors();
}

void AppFixture::WatchErrors()
{
    auto onError = form->SqlScripter1->OnExecuteError;
    form->SqlScripter1->OnExecuteError =
        [this, onError](TComponent* sender, int number, int line, TStrings* statement, int code,
                        const std::string& message, bool& doRollBack, bool& stop) {
            // The message is kept before the window's handler runs and the answers after it, since
            // the handler sets both through references.
            errorMessages.push_back(message);
            onError(sender, number, line, statement, code, message, doRollBack, stop);
            answersLeft.emplace_back(doRollBack, stop);
        };
}

std::string AppFixture::ReadFile(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void AppFixture::WriteSettings(const std::string& text) const
{
    // An ofstream creates a missing file but not a missing folder.
    std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path());
    std::ofstream(settingsFile) << text;
}
