// The application object: its title, the default error box for exceptions
// that leave a handler, and the ShowMessage box.
#include "Application.h"
#include "Controls.h"
#include "Exceptions.h"
#include "MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

// Checks the text rules and the message boxes of the global Application object. The pure functions
// are run over tables of cases. For the boxes, a MessageBoxRecorder takes over the message box
// hook, so a box that would block becomes an entry in its list, and the tests compare that entry's
// caption, text, icon and buttons. The last test installs no recorder: it lets real QMessageBox
// windows open and closes them from a timer.
TEST(ApplicationTest, TitleIsTheProgramFileNameCutAtTheFirstDot)
{
    // The folder is dropped first, so the dot in "/x.y/NoDot" cuts nothing. A name wholly in
    // capitals or mixed keeps its first character and gets the rest in lower case: SEED.TOOL.EXE
    // is cut to SEED and becomes Seed, while project1 keeps its small p.
    struct Case {
        const char* fileName;
        const char* title;
    } cases[] = {
        {"C:\\Tools\\SEED.TOOL.EXE", "Seed"},
        {"/usr/local/bin/Project1", "Project1"},
        {"/opt/RELATORIO", "Relatorio"},
        {"project1.exe", "project1"},
        {"/x.y/NoDot", "Nodot"},
        {"/opt/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleFromFileName(c.fileName), c.title) << c.fileName;
}

TEST(ApplicationTest, TheTitleComesFromTheRunningProgram)
{
    // widgets_tests: the first character stays as it is.
    EXPECT_EQ(Application->Title(), "widgets_tests");
}

TEST(ApplicationTest, ErrorTextGetsAFullStopAfterACharacterAboveIt)
{
    // The last character alone decides, by its code against 46 for the full stop. "step 1" ends in
    // 49 and gets one, "a\r\n" ends in 10 and does not, and an empty message stays empty.
    struct Case {
        std::string message;
        std::string text;
    } cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"Cannot perform operation -- DB is currently open.",
         "Cannot perform operation -- DB is currently open."},
        {"Is it?", "Is it?."}, // "?" is above "." in code
        {"Wrong!", "Wrong!"},  // "!" is below
        {"(done)", "(done)"},  // ")" is below
        {"a/b", "a/b."},       // "/" is just above
        {"step 1", "step 1."},
        {"a\r\n", "a\r\n"},
        {"cora\xE7\xE3o", "cora\xE7\xE3o."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.text) << c.message;
}

TEST(ApplicationTest, AnExceptionLeavingAHandlerShowsTheDefaultErrorBox)
{
    // Must exist before the first click, or the error box would be a real modal one and the click
    // would wait for an answer. Its destructor puts the earlier hook back.
    MessageBoxRecorder recorder;
    TButton button(nullptr);
    int clicks = 0;
    button.OnClick = [&](TComponent*) {
        // The counter picks a different exception for each click: one of the program's own types,
        // a plain standard one, then the abort that is to stay silent.
        if (++clicks == 1) throw EStreamError("Stream write error");
        if (clicks == 2) throw std::runtime_error("not ours");
        throw EAbort("Operation aborted");
    };

    // Through Qt's own signal, as the operator's click arrives.
    auto* widget = static_cast<QPushButton*>(button.Widget());
    widget->click();
    widget->click();
    widget->click();

    EXPECT_EQ(clicks, 3);
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(recorder.boxes.size(), 2u) << "the silent abort is not shown";
    for (const auto& box : recorder.boxes) {
        EXPECT_EQ(box.Caption, Application->Title());
        EXPECT_EQ(box.Icon, TMsgIcon::Error);
        EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_EQ(recorder.boxes[0].Text, "Stream write error.");
    EXPECT_EQ(recorder.boxes[1].Text, "not ours.");
}

TEST(ApplicationTest, TheMessageLoopGoesOnAfterTheErrorBox)
{
    MessageBoxRecorder recorder;
    TButton button(nullptr);
    button.OnClick = [](TComponent*) { throw Exception("first"); };
    bool reached = false;
    // The click is queued before the quit. Had the exception ended the loop, exec would return
    // with reached still false.
    QTimer::singleShot(0, [&] { static_cast<QPushButton*>(button.Widget())->click(); });
    QTimer::singleShot(0, [&] {
        reached = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_TRUE(reached);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].Text, "first.");
}

TEST(ApplicationTest, ShowMessageHasTheTitleNoIconOneOkAndIsCentred)
{
    MessageBoxRecorder recorder;
    ShowMessage("Form1.SqlScripter1:\r\nDynamic SQL Error.");
    ASSERT_EQ(recorder.boxes.size(), 1u);
    const auto& box = recorder.boxes[0];
    EXPECT_EQ(box.Caption, Application->Title());
    EXPECT_EQ(box.Text, "Form1.SqlScripter1:\r\nDynamic SQL Error.");
    EXPECT_EQ(box.Icon, TMsgIcon::None);
    EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.ScreenCentred);
}

// Without a hook the boxes are real modal message boxes; this one is
// answered from inside its own loop.
TEST(ApplicationTest, TheRealBoxesShowWhatTheyAreAskedAndCloseWithOk)
{
    struct Case {
        std::function<void()> show;
        QString text;
        QMessageBox::Icon icon;
    } cases[] = {
        {[] { Application->ShowException("Stream write error"); }, "Stream write error.",
         QMessageBox::Critical},
        {[] { ShowMessage("linha 1\r\nlinha 2 \xE9"); }, QString::fromUtf8("linha 1\nlinha 2 \u00E9"),
         QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        QString title, text;
        // Starts as a value neither case expects, so the comparison below cannot pass unless the
        // poll has read the box.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QStringList buttons;
        bool modal = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The show call does not return while its box is up, so this runs inside the box's own
            // event loop. Until the box is the active modal widget the poll just tries again 10 ms
            // later.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            modal = box->isModal();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            // Comes last, since the click ends the box and everything wanted from it has been
            // copied by then.
            box->buttons().first()->click();
        });
        // Has to start before the box is shown, as nothing after that call runs until the box
        // closes.
        poll.start(10);
        c.show();
        EXPECT_EQ(title.toStdString(), Application->Title());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, c.icon);
        EXPECT_TRUE(modal);
        EXPECT_EQ(buttons, QStringList{"OK"});
    }
}
