// The window as it is created: its layout, texts, components and settings,
// and the handlers that need no database: the file picker, the blob file's
// writing before the connection, and the close.
#include "AppFixture.h"

#include "Application.h"
#include "Database.h"
#include "Exceptions.h"
#include "SqlScripter.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

namespace {
// Runs the real form against a temporary folder that stands for drive C, with a script and an
// archive prepared before CreateForm builds the window. A test then clicks, types or closes, and
// reads the outcome from the widgets, the recorded message boxes and the blob file on disk. DBName
// also tells how far a click got: it stays empty when writing the blob file fails and holds
// server, colon and path once the click has reached the connect. Since the server address refuses
// connections, no test here needs a running database.
class Unit1Test : public AppFixture {
protected:
    void SetUp() override
    {
        // GoogleTest calls the most derived SetUp alone, so the base set-up has to be called by
        // hand.
        AppFixture::SetUp();
        // Lines end in CR LF, as the component test relies on: it expects five entries without
        // line ends, and no sixth one after the closing CR LF.
        script = "UPDATE OR INSERT INTO T (A)\r\n    VALUES (1)\r\n  MATCHING (A);\r\n\r\nCOMMIT WORK;\r\n";
        archive = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport/>\r\n\0", 55);
    }

    // A server that refuses at once: the click goes as far as the connect.
    void PointAtNoServer()
    {
        form->Edit1->SetText("127.0.0.1/1");
        form->Edit2->SetText("/nowhere/banco.fdb");
    }
};

// Finds the widget's kind by trying the casts in turn. QAbstractButton covers both the push button
// and the tool button. An unknown kind gives "?", which matches no expected text and so fails the
// comparison.
std::string Shown(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText().toStdString();
    return "?";
}
} // namespace

TEST_F(Unit1Test, TheWindowHasItsCaptionPlaceAndSize)
{
    CreateForm();
    form->Show();
    EXPECT_EQ(form->Name, "Form1");
    EXPECT_EQ(form->Caption(), "Relatorio inicial");
    EXPECT_EQ(form->Left(), 602);
    EXPECT_EQ(form->Top(), 233);
    EXPECT_EQ(form->Width(), 513);
    EXPECT_EQ(form->Height(), 522);
    QFont font = form->Font();
    // pixelSize() is -1 for a font set in points, so this also proves that the size was given in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.families().front().toStdString(), "MS Sans Serif");
    // Whatever face stands in, it is drawn 11 pixels high.
    EXPECT_EQ(QFontInfo(form->Memo1->Widget()->font()).pixelSize(), 11);
}

// The labels size themselves to their caption in the face that stands in
// for "MS Sans Serif" (39 x 13 and 31 x 13 in that face).
TEST_F(Unit1Test, EveryControlHasItsPlaceTextAndTabOrder)
{
    CreateForm();
    QFontMetrics metrics(form->Label1->Widget()->font());
    // Expected label bounds are measured in the face actually in use, since the fonts installed
    // differ between machines. Label1's metrics serve for Label2 as well, which holds as long as
    // both labels have the same font.
    auto AutoSized = [&](int left, int top, const char* caption) {
        return QRect(left, top, metrics.horizontalAdvance(caption), metrics.height());
    };
    // A tab order of -1 marks the controls that Tab does not stop at: the two labels and the speed
    // button. The others count from 0 in the order that the focus test walks.
    struct Case {
        TControl* control;
        const char* name;
        QRect bounds;
        std::string text;
        int tabOrder;
    } cases[] = {
        {form->Label1, "Label1", AutoSized(16, 8, "Servidor"), "Servidor", -1},
        {form->Edit1, "Edit1", {16, 24, 121, 21}, "127.0.0.1/3052", 2},
        {form->Label2, "Label2", AutoSized(16, 48, "Banco"), "Banco", -1},
        {form->Edit2, "Edit2", {16, 64, 337, 21}, "", 3},
        {form->SpeedButton1, "SpeedButton1", {353, 63, 23, 22}, "...", -1},
        {form->Button1, "Button1", {384, 64, 75, 25}, "Executar", 0},
        {form->Memo1, "Memo1", {16, 96, 441, 393}, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Name, c.name);
        EXPECT_EQ(c.control->Widget()->geometry(), c.bounds) << c.name;
        // geometry() is relative to the parent widget, so the bounds above mean client-area
        // coordinates only if this holds too.
        EXPECT_EQ(c.control->Widget()->parentWidget(), form->ClientArea()) << c.name;
        EXPECT_EQ(Shown(c.control->Widget()), c.text) << c.name;
        EXPECT_EQ(c.control->TabOrder, c.tabOrder) << c.name;
    }
    EXPECT_EQ(form->SpeedButton1->Widget()->focusPolicy(), Qt::NoFocus);
    auto* memo = form->Memo1->TextEdit();
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_FALSE(static_cast<QPushButton*>(form->Button1->Widget())->isDefault());
}

TEST_F(Unit1Test, FocusStartsOnTheButtonAndTabGoesToTheLogTheServerAndThePath)
{
    CreateForm();
    form->Show();
    // QApplication::focusWidget() reports a widget of the active window, so without this the next
    // line could get null.
    QApplication::setActiveWindow(form->Window());
    EXPECT_EQ(QApplication::focusWidget(), form->Button1->Widget());
    std::vector<QWidget*> visited;
    // Four steps for four tab stops: the last must arrive back at the button, which shows that the
    // cycle is closed and holds nothing else.
    for (int i = 0; i < 4; ++i) {
        QWidget* next = QApplication::focusWidget()->nextInFocusChain();
        // The focus chain also links widgets that Tab passes over, such as the labels. It is
        // circular, and the visible button can take focus, so the search ends.
        while (next->focusPolicy() == Qt::NoFocus || !next->isVisible())
            next = next->nextInFocusChain();
        visited.push_back(next);
        next->setFocus(Qt::TabFocusReason);
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{form->Memo1->Widget(), form->Edit1->Widget(),
                                              form->Edit2->Widget(), form->Button1->Widget()}));
}

TEST_F(Unit1Test, ComponentsAreCreatedInOrderAndBoundToEachOther)
{
    CreateForm();
    std::vector<std::string> names;
    for (TComponent* component : form->Components())
        names.push_back(component->Name);
    // The order matters as well as the names: the visual controls come first, then the three
    // components without a window.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Label1", "Label2", "SpeedButton1", "Button1", "Memo1", "Edit1",
                                        "Edit2", "Database1", "SqlScripter1", "OpenDialog1"}));
    EXPECT_EQ(form->Owner(), Application);

    EXPECT_EQ(form->Database1->SQLDialect(), 3);
    EXPECT_FALSE(form->Database1->Connected());
    EXPECT_EQ(form->Database1->DBName(), "");
    EXPECT_EQ(form->SqlScripter1->Database(), form->Database1);
    EXPECT_EQ(form->SqlScripter1->Transaction(), nullptr);
    EXPECT_TRUE(form->SqlScripter1->AutoDDL);
    EXPECT_TRUE(form->SqlScripter1->OnExecuteError);
    EXPECT_TRUE(form->SqlScripter1->BeforeStatementExecute);
    EXPECT_FALSE(form->SqlScripter1->AfterStatementExecute);
    EXPECT_EQ(form->SqlScripter1->Script().Lines(),
              (std::vector<std::string>{"UPDATE OR INSERT INTO T (A)", "    VALUES (1)", "  MATCHING (A);",
                                        "", "COMMIT WORK;"}));
    EXPECT_EQ(form->OpenDialog1->FileName, "");
    EXPECT_EQ(form->OpenDialog1->Filter, "");
    EXPECT_EQ(form->OpenDialog1->Title, "");
}

TEST_F(Unit1Test, TheFilePickerPutsTheConfirmedPathIntoThePathField)
{
    struct Case {
        std::string typed;
        std::optional<std::string> answer;
        std::string field;
    } cases[] = {
        {"", std::nullopt, ""},
        {"digitado.fdb", std::nullopt, "digitado.fdb"},
        {"digitado.fdb", "/dados/Folha Pagamento/BANCO.FDB", "/dados/Folha Pagamento/BANCO.FDB"},
        {"", "/nao/existe.fdb", "/nao/existe.fdb"},
    };
    for (const auto& c : cases) {
        // Each case needs a new form, because the dialog remembers the path confirmed last and
        // would offer it in the next case's first request.
        CreateForm();
        std::vector<TOpenDialogRequest> requests;
        // The hook answers in place of a real dialog and records what it was asked. It holds
        // references to requests and c, so it must not outlive this pass of the loop.
        auto previous = SetOpenDialogHook([&](const TOpenDialogRequest& request) {
            requests.push_back(request);
            return c.answer;
        });
        form->Edit2->SetText(c.typed);
        static_cast<QToolButton*>(form->SpeedButton1->Widget())->click();
        EXPECT_EQ(form->Edit2->Text(), c.field) << c.typed;
        // The next time, the last confirmed path is offered again.
        static_cast<QToolButton*>(form->SpeedButton1->Widget())->click();
        // Restored before the ASSERT below, which leaves the function on failure and would
        // otherwise keep a hook with dangling references installed.
        SetOpenDialogHook(previous);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].FileName, "");
        // After a cancelled dialog the second request is still empty, even with "digitado.fdb" in
        // the field: what the user typed is not offered, just what the dialog confirmed.
        EXPECT_EQ(requests[1].FileName, c.answer.value_or(""));
        EXPECT_EQ(requests[0].Title, "");
        EXPECT_EQ(requests[0].Filter, "");
        EXPECT_TRUE(boxes.boxes.empty());
        delete form;
        form = nullptr;
    }
}

TEST_F(Unit1Test, AClickWritesTheArchiveToTheBlobFileOnceAndLeavesAnExistingFile)
{
    CreateForm();
    PointAtNoServer();
    form->Memo1->Lines().Add("antes");
    form->Button1->Click();
    EXPECT_EQ(ReadFile(BlobPath()), archive);
    // The streamed part is evaluated only when the check fails, that is when a box exists, so
    // front() is never called on an empty list.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().Text;
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"antes"});
    // Shows that the click went past the blob file to the database settings; without this the
    // silent result could also come from a click that did nothing.
    EXPECT_EQ(form->Database1->DBName(), "127.0.0.1/1:/nowhere/banco.fdb");

    // The temporary stream closes at the end of this statement, so the new content is on disk
    // before the second click.
    std::ofstream(BlobPath(), std::ios::trunc) << "someone else's";
    form->Button1->Click();
    EXPECT_EQ(ReadFile(BlobPath()), "someone else's");
}

TEST_F(Unit1Test, ABlobFileInAnotherCaseIsTheSameFile)
{
    std::filesystem::create_directories(temp / "drive_c");
    std::ofstream(temp / "drive_c/REL_INICIAL.LOB") << "kept";
    CreateForm();
    PointAtNoServer();
    form->Button1->Click();
    EXPECT_EQ(ReadFile(temp / "drive_c/REL_INICIAL.LOB"), "kept");
    // Checks that no second file appeared under the usual spelling; this tells the two apart only
    // on a case-sensitive file system.
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
}

TEST_F(Unit1Test, AFolderNamedLikeTheBlobFileGivesTheCreateErrorAndNothingElse)
{
    std::filesystem::create_directories(BlobPath());
    CreateForm();
    PointAtNoServer();
    form->Memo1->Lines().Add("antes");
    form->Button1->Click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, "Cannot create file \"c:\\rel_inicial.lob\". " + SysErrorMessage(EISDIR));
    EXPECT_EQ(boxes.boxes[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(boxes.boxes[0].Caption, Application->Title());
    // Still empty, so the handler stopped at the file error and never went on to the database.
    EXPECT_EQ(form->Database1->DBName(), "");
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"antes"});
    EXPECT_TRUE(std::filesystem::is_directory(BlobPath()));
}

TEST_F(Unit1Test, AWriteThatStopsPartWayShowsTheWriteErrorAndLeavesNoFile)
{
    // 512 KiB against the 100 KiB limit below: the file can be created and partly written before a
    // write fails.
    archive.assign(512 * 1024, 'd');
    CreateForm();
    PointAtNoServer();
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error that the form can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Lowers the soft limit alone; with the hard limit untouched, an ordinary process may raise it
    // again afterwards.
    limit.rlim_cur = 100 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    form->Button1->Click();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    // Checked after the limit and the signal handler are restored, as both apply to the whole
    // process and an ASSERT that fails returns at once.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, "Stream write error.");
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
    EXPECT_EQ(form->Database1->DBName(), "");
}

TEST_F(Unit1Test, ClosingDeletesTheBlobFileAndIsSilentWithoutOne)
{
    CreateForm();
    PointAtNoServer();
    form->Show();
    form->Button1->Click();
    // Without this precondition, a file that was never written would pass for one deleted by the
    // close.
    ASSERT_TRUE(std::filesystem::exists(BlobPath()));
    form->Close();
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
    EXPECT_FALSE(form->Visible());

    // The second round closes with no blob file left, which must not bring up an error.
    form->Show();
    form->Close();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Unit1Test, ClosingRightAfterTheStartRemovesAFileLeftByAnEarlierRun)
{
    std::filesystem::create_directories(temp / "drive_c");
    // Written in mixed case and with no click in this run: closing has to find the file by name
    // regardless of case, not by remembering that it wrote one.
    std::ofstream(temp / "drive_c/Rel_Inicial.lob") << "left behind";
    CreateForm();
    form->Show();
    form->Close();
    EXPECT_FALSE(std::filesystem::exists(temp / "drive_c/Rel_Inicial.lob"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Unit1Test, FailedConnectsEndTheClickWithoutAWord)
{
    struct Case {
        std::string server;
        std::string path;
    } cases[] = {
        {"127.0.0.1/1", "/nowhere/banco.fdb"},
        {"127.0.0.1/1", ""},
        {"", ""},
    };
    CreateForm();
    form->Memo1->Lines().Add("Processo concluido...");
    // One form serves all cases, so a failed connect must also leave it fit for the next click.
    // With both fields empty, DBName becomes just ":".
    for (const auto& c : cases) {
        form->Edit1->SetText(c.server);
        form->Edit2->SetText(c.path);
        form->Button1->Click();
        EXPECT_TRUE(boxes.boxes.empty()) << c.server << ":" << c.path << " -> " << boxes.boxes.front().Text;
        EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
        EXPECT_FALSE(form->Database1->Connected());
        EXPECT_EQ(form->Database1->DBName(), c.server + ":" + c.path);
    }
}

// Not a check: a picture of the window for a person to look at.
TEST_F(Unit1Test, Screenshot)
{
    CreateForm();
    form->Show();
    // Lets pending layout and paint events run, so that the picture shows the finished window.
    QApplication::processEvents();
    QPixmap picture = form->Window()->grab();
    EXPECT_TRUE(picture.save(SCREENSHOT_FILE)) << SCREENSHOT_FILE;
    std::cout << "window picture: " << SCREENSHOT_FILE << "\n";
}
