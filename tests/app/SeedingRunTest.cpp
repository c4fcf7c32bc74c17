// The run behind "Executar" against the test server: the log of each
// statement, painted as the run goes, the closing line, the error box and
// its rollback, and the refusal to move an open connection to another
// database.
#include "AppFixture.h"

#include "Application.h"
#include "Database.h"
#include "SqlScripter.h"

#include "AnsiText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {
// DOC is a binary blob and SQLTEXT a text blob, so the seed covers both a reference into the
// archive and a literal written to a blob.
const char* schema = "create table T_MENU (ID integer not null primary key, NOME varchar(40));\n"
                     "create table T_LAYOUT (ID integer not null primary key, DOC blob sub_type 0,\n"
                     "  SQLTEXT blob sub_type 1);\n";

// Seven statements, with SET BLOBFILE as the fourth and the first reference in the fifth. The
// references take bytes 0 to 5 and 6 to 9 of the ten-byte archive in SetUp. The SQLTEXT literal
// runs over a line break, and \xF3 is a single ANSI byte, not UTF-8.
const char* seedScript = "UPDATE OR INSERT INTO T_MENU (ID, NOME)\r\n"
                         "                 VALUES (1, 'Cadastro')\r\n"
                         "               MATCHING (ID);\r\n"
                         "UPDATE OR INSERT INTO T_MENU (ID, NOME)\r\n"
                         "                 VALUES (2, 'Relat\xF3rios')\r\n"
                         "               MATCHING (ID);\r\n"
                         "COMMIT WORK;\r\n"
                         "\r\n"
                         "SET BLOBFILE 'C:\\rel_inicial.lob';\r\n"
                         "\r\n"
                         "UPDATE OR INSERT INTO T_LAYOUT (ID, DOC, SQLTEXT)\r\n"
                         "                 VALUES (1, :h00000000_00000006, 'select 1\r\n"
                         "from rdb$database')\r\n"
                         "               MATCHING (ID);\r\n"
                         "UPDATE OR INSERT INTO T_LAYOUT (ID, DOC, SQLTEXT)\r\n"
                         "                 VALUES (2, :h00000006_00000004, NULL)\r\n"
                         "               MATCHING (ID);\r\n"
                         "COMMIT WORK;\r\n";

// The log box after each statement's event: its lines, then an empty line.
const std::vector<std::vector<std::string>> seedStatements = {
    {"UPDATE OR INSERT INTO T_MENU (ID, NOME)", "                 VALUES (1, 'Cadastro')",
     "               MATCHING (ID)"},
    {"UPDATE OR INSERT INTO T_MENU (ID, NOME)", "                 VALUES (2, 'Relat\xF3rios')",
     "               MATCHING (ID)"},
    {"COMMIT WORK"},
    {"SET BLOBFILE 'C:\\rel_inicial.lob'"},
    {"UPDATE OR INSERT INTO T_LAYOUT (ID, DOC, SQLTEXT)",
     "                 VALUES (1, :h00000000_00000006, 'select 1", "from rdb$database')",
     "               MATCHING (ID)"},
    {"UPDATE OR INSERT INTO T_LAYOUT (ID, DOC, SQLTEXT)",
     "                 VALUES (2, :h00000006_00000004, NULL)", "               MATCHING (ID)"},
    {"COMMIT WORK"},
};

// The commit after row 1 marks what must survive. Row 2 is still pending when statement 4 names
// T_NADA, a table the schema does not have; row 4 and the last commit come after the failure and
// must not run.
const char* failingScript = "UPDATE OR INSERT INTO T_MENU (ID, NOME) VALUES (1, 'um') MATCHING (ID);\r\n"
                            "COMMIT WORK;\r\n"
                            "UPDATE OR INSERT INTO T_MENU (ID, NOME) VALUES (2, 'dois') MATCHING (ID);\r\n"
                            "UPDATE OR INSERT INTO T_NADA (ID) VALUES (3) MATCHING (ID);\r\n"
                            "UPDATE OR INSERT INTO T_MENU (ID, NOME) VALUES (4, 'quatro') MATCHING (ID);\r\n"
                            "COMMIT WORK;\r\n";

// Gives each test a database of its own with the empty schema, plus the default script and
// archive. A test that needs another script sets it before CreateForm, as the error test does.
class SeedingRunTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before a database is made. GoogleTest still calls TearDown, where
        // resetting the empty pointer does nothing.
        if (!TestServer::Available()) GTEST_SKIP() << "FB_TEST_HOST is not set: no test server";
        AppFixture::SetUp();
        database = std::make_unique<TestDatabase>(CurrentTestName(), schema);
        script = seedScript;
        // The length is given because the text holds NUL bytes, at which a plain C string would
        // end: six bytes of "<a/>" with CR LF, then b, NUL, c, NUL.
        archive = std::string("<a/>\r\nb\0c\0", 10);
    }
    void TearDown() override
    {
        // The window goes first: it holds the connection.
        AppFixture::TearDown();
        database.reset();
    }

    std::unique_ptr<TestDatabase> database;
};

// The log expected once the given number of statements have been logged: Logged(1) is three lines
// and an empty one, Logged(0) is nothing.
std::vector<std::string> Logged(size_t statements)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < statements; ++i) {
        lines.insert(lines.end(), seedStatements[i].begin(), seedStatements[i].end());
        lines.emplace_back();
    }
    return lines;
}
} // namespace

TEST_F(SeedingRunTest, ARunLogsEachStatementBeforeItRunsAndEndsWithOneLine)
{
    CreateForm();
    UseDatabase(*database);
    WatchRun();
    // A line from before the run. It must be gone by the first statement, since the snapshots are
    // compared whole.
    form->Memo1->Lines().Add("de antes");
    form->Button1->Click();

    ASSERT_EQ(logAtStatement.size(), seedStatements.size());
    // Snapshot i already holds statement i + 1, which shows that the text is logged ahead of its
    // execution.
    for (size_t i = 0; i < logAtStatement.size(); ++i)
        EXPECT_EQ(logAtStatement[i], Logged(i + 1)) << "statement " << i + 1;
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    EXPECT_EQ(form->Memo1->TextEdit()->toPlainText().toStdString(), "Processo concluido...\n");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().Text;
    EXPECT_TRUE(form->Database1->Connected());

    EXPECT_EQ(database->Isql("select ID, NOME from T_MENU order by ID;"), "1 Cadastro 2 Relat\xF3rios");
    // The documents reach the database byte for byte, NUL bytes included.
    EXPECT_EQ(database->Isql("select ID, octet_length(DOC), cast(DOC as varchar(10) character set octets) "
                             "from T_LAYOUT order by ID;"),
              "1 6 3C612F3E0D0A 2 4 62006300");
    // The line break comes back as a single space in this output, so the text alone does not prove
    // that CR LF was stored. The length does: 8 for "select 1", 2 for the break and 17 for the
    // rest make 27.
    EXPECT_EQ(database->Isql("select cast(SQLTEXT as varchar(40)) from T_LAYOUT where ID = 1;"),
              "select 1 from rdb$database");
    EXPECT_EQ(database->Isql("select octet_length(SQLTEXT) from T_LAYOUT where ID = 1;"), "27");
}

TEST_F(SeedingRunTest, TheLogShowsTheRunAsItGoesAndTakesNoInputBeforeItEnds)
{
    CreateForm();
    UseDatabase(*database);
    form->Show();
    QApplication::processEvents();
    // The Qt control is read directly, so that the test sees what has been painted and not the
    // lines held behind it.
    auto* edit = static_cast<QPlainTextEdit*>(form->Memo1->Widget());
    QLineEdit* serverField = form->Edit1->LineEdit();
    const std::string serverText = form->Edit1->Text();

    // At every statement: the control as it stands (no look that would
    // bring it up to date), the server field and whether a queued handler
    // ran. Before each statement the server takes longer than the log's
    // paint interval, as a slow one would.
    struct Seen {
        std::string control;
        std::string serverField;
        bool timerRan;
    };
    std::vector<Seen> seen;
    bool timerRan = false;
    // The handler in place is copied before it is replaced, and the new one holds the copy by
    // value, so the usual logging goes on after each look.
    auto before = form->SqlScripter1->BeforeStatementExecute;
    form->SqlScripter1->BeforeStatementExecute = [&, before](TComponent* sender, int line, int number,
                                                             const TStatementDesc& desc,
                                                             TStrings* statement) {
        // Sleeping past the paint interval makes a repaint due at each statement, so the control
        // can be expected to show everything logged so far.
        std::this_thread::sleep_for(TMemoStrings::defaultPaintInterval + std::chrono::milliseconds(10));
        // The look is taken before the wrapped handler runs, so the statement about to start is
        // not yet in the log.
        seen.push_back({edit->toPlainText().toStdString(), form->Edit1->Text(), timerRan});
        // Both events are queued once, after the first look, so every later look can tell whether
        // the run let them through.
        if (number == 1) {
            // The operator types, and a timer falls due, while the run goes on.
            QCoreApplication::postEvent(serverField,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
            // The lambda writes to a local variable. The processEvents call at the end runs it
            // while that variable still exists.
            QTimer::singleShot(0, [&] { timerRan = true; });
        }
        before(sender, line, number, desc, statement);
    };
    form->Button1->Click();

    ASSERT_EQ(seen.size(), seedStatements.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        std::string shown;
        // Entry i shows the i statements before it, so the first entry expects an empty control.
        for (const std::string& line : Logged(i))
            shown += line + "\n";
        // The expected lines are ANSI bytes while the control holds Unicode, so they are converted
        // before comparing; otherwise the \xF3 in "Relatórios" would never match.
        EXPECT_EQ(seen[i].control, FromAnsi(shown).toStdString()) << "statement " << i + 1;
        // The first look came before the key and the timer were queued, so it says nothing about
        // them.
        if (i > 0) {
            EXPECT_EQ(seen[i].serverField, serverText) << "statement " << i + 1;
            EXPECT_FALSE(seen[i].timerRan) << "statement " << i + 1;
        }
    }
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    EXPECT_TRUE(boxes.boxes.empty());

    // Both waited for the loop.
    QApplication::processEvents();
    EXPECT_TRUE(timerRan);
    // The key press was held back, not lost: the "x" arrives once the loop runs again.
    EXPECT_EQ(form->Edit1->Text(), serverText + "x");
}

TEST_F(SeedingRunTest, ASecondClickRunsTheWholeScriptAgainOnTheOpenConnection)
{
    CreateForm();
    UseDatabase(*database);
    WatchRun();
    form->Button1->Click();
    form->Button1->Click();
    // Two runs of seven statements give fourteen snapshots, so the second click neither stops
    // early nor resumes halfway.
    EXPECT_EQ(logAtStatement.size(), 2 * seedStatements.size());
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    EXPECT_TRUE(boxes.boxes.empty());
    // Upserts matched on ID overwrite their own rows, so the counts stay at 2 where plain inserts
    // would collide on the primary key.
    EXPECT_EQ(database->Isql("select count(*) from T_MENU; select count(*) from T_LAYOUT;"), "2 2");
}

TEST_F(SeedingRunTest, ADatabaseErrorShowsOnceRollsBackToTheLastCommitAndStillEnds)
{
    script = failingScript;
    CreateForm();
    UseDatabase(*database);
    WatchRun();
    std::vector<std::vector<std::string>> logBehindTheBox;
    // The log has to be copied while the box is up, because the run goes on to replace it with the
    // closing line.
    boxes.onShow = [&](const TMessageBoxRequest&) {
        logBehindTheBox.push_back(form->Memo1->Lines().Lines());
    };
    form->Button1->Click();

    ASSERT_EQ(errorMessages.size(), 1u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const auto& box = boxes.boxes[0];
    EXPECT_EQ(box.Text, errorMessages[0]);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(box.Text.rfind("Form1.SqlScripter1:", 0), 0u) << box.Text;
    EXPECT_NE(box.Text.find("T_NADA"), std::string::npos) << box.Text;
    EXPECT_EQ(box.Caption, Application->Title());
    EXPECT_EQ(box.Icon, TMsgIcon::None);
    EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.ScreenCentred);
    EXPECT_EQ(answersLeft, (std::vector<std::pair<bool, bool>>{{true, true}}));

    // Behind the box: the statements so far, the failed one last.
    ASSERT_EQ(logBehindTheBox.size(), 1u);
    EXPECT_EQ(logBehindTheBox[0],
              (std::vector<std::string>{
                  "UPDATE OR INSERT INTO T_MENU (ID, NOME) VALUES (1, 'um') MATCHING (ID)", "", "COMMIT WORK",
                  "", "UPDATE OR INSERT INTO T_MENU (ID, NOME) VALUES (2, 'dois') MATCHING (ID)", "",
                  "UPDATE OR INSERT INTO T_NADA (ID) VALUES (3) MATCHING (ID)", ""}));
    EXPECT_EQ(logAtStatement.size(), 4u) << "no statement after the failed one";
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    // Row 1 was committed. Row 2 had been written but not committed, so its absence shows the
    // rollback.
    EXPECT_EQ(database->Isql("select ID from T_MENU order by ID;"), "1");
}

TEST_F(SeedingRunTest, AChangedFieldAfterAConnectIsRefusedUntilItIsChangedBack)
{
    CreateForm();
    UseDatabase(*database);
    WatchRun();
    form->Button1->Click();
    ASSERT_TRUE(form->Database1->Connected());
    // Kept to show later that a refused click leaves the connection pointing where it was.
    const std::string connected = form->Database1->DBName();
    const size_t firstRun = logAtStatement.size();

    // The first two cases are the same on purpose: a refusal must not make the changed path
    // acceptable on the next click. The third keeps the path and changes only the server text.
    struct Case {
        std::string server;
        std::string path;
    } changes[] = {
        {TestServer::ServerText(), database->Path() + ".other"},
        {TestServer::ServerText(), database->Path() + ".other"},
        {"localhost/" + TestServer::Port(), database->Path()},
    };
    for (const auto& c : changes) {
        form->Edit1->SetText(c.server);
        form->Edit2->SetText(c.path);
        form->Button1->Click();
    }
    // One box for each click, so the repeated change is refused again.
    ASSERT_EQ(boxes.boxes.size(), 3u);
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.Text, "Cannot perform operation -- DB is currently open.");
        EXPECT_EQ(box.Icon, TMsgIcon::Error);
        EXPECT_EQ(box.Caption, Application->Title());
    }
    EXPECT_EQ(logAtStatement.size(), firstRun) << "no statement ran";
    EXPECT_EQ(form->Database1->DBName(), connected);
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});

    // Puts the first fields back. The next click must run the whole script once more and add no
    // box to the three.
    UseDatabase(*database);
    form->Button1->Click();
    EXPECT_EQ(logAtStatement.size(), 2 * firstRun);
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

// The server answers but the database file does not exist. The click must end with no box and no
// connection, and the log must keep its old line, so nothing is cleared before the connection
// stands.
TEST_F(SeedingRunTest, AWrongPathOnALiveServerEndsTheClickWithoutAWord)
{
    CreateForm();
    form->Edit1->SetText(TestServer::ServerText());
    form->Edit2->SetText(database->Path() + ".missing");
    form->Memo1->Lines().Add("antes");
    form->Button1->Click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"antes"});
    EXPECT_FALSE(form->Database1->Connected());
}

TEST_F(SeedingRunTest, TheBlobFileGoneBeforeItsFirstReferenceEndsTheRunInTheErrorBox)
{
    CreateForm();
    UseDatabase(*database);
    // The file is written, then taken away behind the tool's back.
    WatchRun();
    // Taken after WatchRun, so that the wrapper goes round the handler in place by then and the
    // logging still happens.
    auto before = form->SqlScripter1->BeforeStatementExecute;
    form->SqlScripter1->BeforeStatementExecute = [&, before](TComponent* sender, int line, int number,
                                                             const TStatementDesc& desc,
                                                             TStrings* statement) {
        // Statement 4 is SET BLOBFILE. With the file removed just before it, that statement still
        // passes, and the run stops at statement 5, the first to refer to the file.
        if (number == 4) std::filesystem::remove(BlobPath());
        before(sender, line, number, desc, statement);
    };
    form->Button1->Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // This box carries the error icon, unlike the one for a database error, which has none and is
    // followed by the closing line.
    EXPECT_EQ(boxes.boxes[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(boxes.boxes[0].Text.rfind("Cannot open file \"C:\\rel_inicial.lob\". ", 0), 0u)
        << boxes.boxes[0].Text;
    // No closing line: the log keeps the statements so far, the failed one last.
    EXPECT_EQ(form->Memo1->Lines().Lines(), Logged(5));
}
