// The seeding window under test: a drive C, a settings file and resources
// of the test's own, recorded message boxes and, when the test server is
// there, a database of the test's own.
#pragma once

#include "MessageBoxRecorder.h"
#include "Unit1.h"

#include "../platform/windows/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The throwaway server that the test command starts (FB_TEST_* variables).
struct TestServer {
    static bool Available();
    static std::string Host();
    static std::string Port();
    static std::string User();
    static std::string Password();
    static std::string Folder();
    // The server field's text: host "/" port.
    static std::string ServerText() { return Host() + "/" + Port(); }
};

// A database created for one test with a small schema, removed afterwards.
class TestDatabase {
public:
    TestDatabase(const std::string& name, const std::string& schema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // Runs statements with isql and returns what it prints, headings off.
    std::string Isql(const std::string& sql) const;

private:
    std::string path_;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window with the script and archive registered as its
    // resources (the fixture keeps their bytes alive).
    void CreateForm();
    // Creates the window with the resources the program links (the test
    // executable links program_resources); they stay registered afterwards.
    void CreateFormWithProgramResources();

    // Points the window at the test database (server and path fields).
    void UseDatabase(const TestDatabase& database);

    // The lines of Memo1 at every statement event, after the window's own
    // handler; and the messages the error event brought.
    void WatchRun();
    // Only the error event's messages and the answers left after the
    // window's handler (cheap enough for a whole seed script).
    void WatchErrors();

    std::string BlobPath() const { return temp / "drive_c/rel_inicial.lob"; }
    std::string ReadFile(const std::string& path) const;
    void WriteSettings(const std::string& text) const;

    std::string script;
    std::string archive;
    TempFolder temp;
    std::string settingsFile;
    MessageBoxRecorder boxes;
    TForm1* form = nullptr;

    std::vector<std::vector<std::string>> logAtStatement;
    std::vector<std::string> errorMessages;
    std::vector<std::pair<bool, bool>> answersLeft;

private:
    bool registeredResources_ = false;
};

std::string CurrentTestName();
