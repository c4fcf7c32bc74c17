// The memo's lines: every change reaches the text control; lines added at
// the end are painted without the message loop, quick ones together at most
// once per paint interval, and many of them as the lines in view until the
// loop runs; a line added with CR LF inside becomes several lines, and what
// the operator types comes back through the lines.
#include "Memo.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
using Lines = std::vector<std::string>;

// Follows log text from the memo's lines into the QPlainTextEdit and typed text back again. Two
// ways of reading the control matter: memo.TextEdit() first brings it up to date, while the edit
// pointer of the later fixtures shows it as it stands, with additions possibly still waiting. The
// fixtures build on one another: a bare memo, a shown memo with its paints counted, and a shown
// memo with a thousand statements already logged. The paint interval decides whether an addition
// is painted at once or waits.
class MemoTest : public ::testing::Test {
protected:
    // Goes through TextEdit(), so additions that are still waiting show up here too.
    std::string Shown() const { return memo.TextEdit()->toPlainText().toStdString(); }

    TMemo memo{nullptr};
    // Refers into memo, so it must stay declared after it.
    TMemoStrings& lines = memo.Lines();
};
} // namespace

TEST_F(MemoTest, ChangesShowAsTheControlsLines)
{
    struct Case {
        const char* what;
        std::function<void(TMemoStrings&)> change;
        Lines lines;
        // Each line is followed by one break, so the two lines "COMMIT WORK" and "" show as the
        // text and two breaks. An empty string here means that the control's text is not compared.
        std::string shown;
    } cases[] = {
        {"a statement's text with its own break and the memo's",
         [](TMemoStrings& l) { l.Add("COMMIT WORK\r\n"); },
         {"COMMIT WORK", ""},
         "COMMIT WORK\n\n"},
        {"two statements one after the other",
         [](TMemoStrings& l) {
             // Three breaks inside the text make four lines, the last one empty. With the two
             // lines of the next statement that gives the six expected below.
             l.Add("UPDATE OR INSERT INTO T (A)\r\n   VALUES (1)\r\n MATCHING (A)\r\n");
             l.Add("COMMIT WORK\r\n");
         },
         {"UPDATE OR INSERT INTO T (A)", "   VALUES (1)", " MATCHING (A)", "", "COMMIT WORK", ""},
         "UPDATE OR INSERT INTO T (A)\n   VALUES (1)\n MATCHING (A)\n\nCOMMIT WORK\n\n"},
        {"a plain line",
         [](TMemoStrings& l) { l.Add("Processo concluido..."); },
         {"Processo concluido..."},
         "Processo concluido...\n"},
        {"an empty line", [](TMemoStrings& l) { l.Add(""); }, {""}, "\n"},
        {"a lone CR or LF stays inside its line", [](TMemoStrings& l) { l.Add("a\rb\nc"); }, {"a\rb\nc"}, ""},
        {"insert before a line",
         [](TMemoStrings& l) {
             l.Add("b");
             l.Insert(0, "a");
         },
         {"a", "b"},
         "a\nb\n"},
        {"delete the middle line",
         [](TMemoStrings& l) {
             l.Assign(Lines{"a", "b", "c"});
             l.Delete(1);
         },
         {"a", "c"},
         "a\nc\n"},
        {"replace a line",
         [](TMemoStrings& l) {
             l.Assign(Lines{"a", "b", "c"});
             l.Put(1, "B");
         },
         {"a", "B", "c"},
         "a\nB\nc\n"},
        {"clear, then the closing line",
         [](TMemoStrings& l) {
             l.Add("x\r\ny\r\n");
             l.Clear();
             l.Add("Processo concluido...");
         },
         {"Processo concluido..."},
         "Processo concluido...\n"},
    };
    for (const auto& c : cases) {
        // All cases share one memo, so each has to start from an empty one.
        lines.Clear();
        c.change(lines);
        EXPECT_EQ(lines.Lines(), c.lines) << c.what;
        if (!c.shown.empty()) {
            EXPECT_EQ(Shown(), c.shown) << c.what;
        }
    }
}

TEST_F(MemoTest, TheControlTextBreaksEveryLineWithCrLf)
{
    lines.Add("COMMIT WORK\r\n");
    EXPECT_EQ(lines.ControlText(), "COMMIT WORK\r\n\r\n");
    // The break at the end of the text does not count as a further line.
    EXPECT_EQ(lines.Count(), 2);
}

TEST_F(MemoTest, AnsiTextShowsAsItsCharactersAndComesBackAsItsBytes)
{
    lines.Add("Relat\xF3rio \x80 \xBA");
    // Byte 0x80 has to become the euro sign, as in code page 1252. Read as Latin-1 it would be a
    // control character.
    EXPECT_EQ(memo.TextEdit()->toPlainText(), QString::fromUtf8("Relat\u00F3rio \u20AC \u00BA\n"));
    EXPECT_EQ(lines[0], "Relat\xF3rio \x80 \xBA");
}

TEST_F(MemoTest, WhatTheOperatorTypesReachesTheLines)
{
    memo.TextEdit()->setFocus();
    QTest::keyClicks(memo.TextEdit(), "ola");
    EXPECT_EQ(lines.Lines(), Lines{"ola"});
    // A last line without a break: the next addition starts a line of its own.
    lines.Add("x");
    EXPECT_EQ(lines.Lines(), (Lines{"ola", "x"}));
    // No break follows the x: the typed line had none after it, so the addition put its break in
    // front and left the end open.
    EXPECT_EQ(Shown(), "ola\nx");
    QTest::keyClick(memo.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(memo.TextEdit(), "yz");
    EXPECT_EQ(lines.Lines(), (Lines{"ola", "x", "yz"}));
    memo.TextEdit()->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo.TextEdit(), Qt::Key_Delete);
    // The deletion hits the very start of the text, so changes away from the end have to come back
    // as well.
    EXPECT_EQ(lines.Lines(), (Lines{"la", "x", "yz"}));
}

TEST_F(MemoTest, AFullRunsLogStaysInStepWithTheControl)
{
    const std::string upsert = "UPDATE OR INSERT INTO GLAYOUTS_FILTROS (CDLAYOUT, FIL_CODIGO)\r\n"
                               "                                VALUES (1, 2)\r\n"
                               "                              MATCHING (CDLAYOUT, FIL_CODIGO)\r\n";
    for (int i = 0; i < 4582; ++i)
        lines.Add(upsert);
    EXPECT_EQ(lines.Count(), 4582 * 4);
    // Four lines for each of the 4582 statements make 18328, and the control has one more block,
    // the empty one after the last break.
    EXPECT_EQ(memo.TextEdit()->document()->blockCount(), 4582 * 4 + 1);
    // The last line is the empty one left by the closing CR LF, so the text stands one before it.
    EXPECT_EQ(lines[lines.Count() - 2], "                              MATCHING (CDLAYOUT, FIL_CODIGO)");
    lines.Clear();
    lines.Add("Processo concluido...");
    EXPECT_EQ(lines.Lines(), Lines{"Processo concluido..."});
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counted as the event arrives. Returning false lets the widget go on and paint.
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The memo shown, as the window shows it, and its control as it stands,
// without the look that brings it up to date.
class ShownMemoTest : public MemoTest {
protected:
    void SetUp() override
    {
        memo.Widget()->resize(441, 393);
        memo.Widget()->show();
        QCoreApplication::processEvents();
        // Showing the memo paints it too, so the count starts again once those events are done.
        painted.paints = 0;
    }
    // Reads edit directly, because memo.TextEdit() would deliver the waiting lines and hide what
    // the tests want to see.
    std::string InControl() const { return edit->toPlainText().toStdString(); }

    QPlainTextEdit* edit = static_cast<QPlainTextEdit*>(memo.Widget());
    // A QPlainTextEdit draws its text on its viewport, so the paints are counted there. The
    // initialiser uses edit, which therefore has to be declared first.
    PaintCounter painted{edit->viewport()};
};

TEST_F(ShownMemoTest, AnAdditionIsPaintedAtOnceAndQuickOnesWaitForTheInterval)
{
    // So long that no second paint can fall due during the test, which keeps the result
    // independent of the machine's speed.
    lines.SetPaintInterval(std::chrono::hours(1));
    lines.Add("INSERT INTO T VALUES (1)\r\n");
    EXPECT_EQ(InControl(), "INSERT INTO T VALUES (1)\n\n") << "the first addition, without the loop";
    EXPECT_EQ(painted.paints, 1);

    int edits = 0;
    // Connected after the first addition, so edits counts only what happens to the document from
    // here on.
    QObject::connect(edit->document(), &QTextDocument::contentsChange, [&](int, int, int) { ++edits; });
    for (int i = 0; i < 100; ++i)
        lines.Add("UPDATE OR INSERT INTO T (A) VALUES (1) MATCHING (A)\r\n");
    EXPECT_EQ(edits, 0) << "additions within the interval wait";
    EXPECT_EQ(painted.paints, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(edits, 1) << "the loop gives them to the control in one insertion";
    // Two lines from the first addition, two from each of the hundred others, and the empty block
    // at the end: 203.
    EXPECT_EQ(edit->document()->blockCount(), 2 + 100 * 2 + 1);
    // characterCount includes the closing paragraph separator, so the last place the caret can
    // take is one less.
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1) << "the caret follows";

    // A log cleared while additions wait never gives them to the control.
    for (int i = 0; i < 100; ++i)
        lines.Add("COMMIT WORK\r\n");
    EXPECT_EQ(edits, 1);
    lines.Clear();
    lines.Add("Processo concluido...");
    QCoreApplication::processEvents();
    EXPECT_EQ(InControl(), "Processo concluido...\n");

    // A change in the middle first gives the control what is waiting.
    lines.Add("X");
    lines.Insert(0, "first");
    EXPECT_EQ(InControl(), "first\nProcesso concluido...\nX\n");
}

TEST_F(ShownMemoTest, PaintedAdditionsScrollIntoViewAndTakeNoInput)
{
    lines.SetPaintInterval(std::chrono::milliseconds(0));
    // A key press waiting in the queue, as the operator's typing during a
    // run would.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z"));
    const std::string upsert = "UPDATE OR INSERT INTO T (A)\r\n   VALUES (1)\r\n MATCHING (A)\r\n";
    std::string logged;
    for (int i = 0; i < 200; ++i) {
        lines.Add(upsert);
        logged += "UPDATE OR INSERT INTO T (A)\n   VALUES (1)\n MATCHING (A)\n\n";
        // The posted key is still in the queue. If painting an addition ran the event loop, the z
        // would land in the middle of the log and this would fail at that addition.
        ASSERT_EQ(InControl(), logged) << "addition " << i + 1;
    }
    EXPECT_EQ(painted.paints, 200);
    // A first visible block above 0 means that the view has scrolled down.
    EXPECT_GT(edit->cursorForPosition(QPoint(0, 0)).blockNumber(), 0) << "the view follows the additions";
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));

    // The key waited for the loop; it lands where the caret is, after the
    // log, and comes back through the lines.
    QCoreApplication::processEvents();
    EXPECT_EQ(InControl(), logged + "z");
    EXPECT_EQ(lines[lines.Count() - 1], "z");
}

// Many statements between two paints, as a quick run logs them.
class QuickRunMemoTest : public ShownMemoTest {
protected:
    void SetUp() override
    {
        // Shows the memo and resets the paint count before the run below begins.
        ShownMemoTest::SetUp();
        lines.SetPaintInterval(std::chrono::milliseconds(20));
        for (int i = 1; i <= 1000; ++i) {
            const std::string values = "  VALUES (" + std::to_string(i) + ")";
            lines.Add("INSERT INTO T\r\n" + values + "\r\n");
            logged += "INSERT INTO T\n" + values + "\n\n";
        }
        // Longer than the 20 ms interval, so the next addition is due for painting and updates the
        // control without the event loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        lines.Add("COMMIT WORK\r\n");
        logged += "COMMIT WORK\n\n";
    }

    std::string logged;
};

TEST_F(QuickRunMemoTest, TheControlGetsTheLinesInViewAndTheLoopTheRest)
{
    ASSERT_GT(painted.paints, 0);
    // The log has 3002 lines by now, so fewer than 100 blocks means that the control holds just a
    // part of it.
    EXPECT_LT(edit->document()->blockCount(), 100) << "not the whole log during the run";
    const std::string shown = InControl();
    // Cuts as many characters off the log's end as the control shows, so the part must match
    // exactly up to the last break.
    EXPECT_EQ(logged.substr(logged.size() - shown.size()), shown) << "the log's last lines";
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));
    const QImage duringTheRun = edit->viewport()->grab().toImage();

    QCoreApplication::processEvents();
    EXPECT_EQ(InControl(), logged);
    EXPECT_EQ(lines.Count(), 1000 * 3 + 2);
    // Compared as pixels: swapping the last lines for the whole log must not move or change what
    // the operator sees.
    EXPECT_TRUE(edit->viewport()->grab().toImage() == duringTheRun) << "the view was the whole log's end";
}

TEST_F(QuickRunMemoTest, ALookAtTheControlFindsTheWholeLog)
{
    // No event processing comes first, so asking for the control is enough to complete it.
    EXPECT_EQ(memo.TextEdit()->toPlainText().toStdString(), logged);
}

TEST_F(QuickRunMemoTest, ALogClearedBeforeTheLoopNeverGivesTheControlTheRest)
{
    int mostBlocks = 0;
    QObject::connect(edit->document(), &QTextDocument::contentsChange, [&](int, int, int) {
        // Keeps the highest block count seen. Checking only the end would miss a whole log that
        // was inserted and then cleared.
        mostBlocks = std::max(mostBlocks, edit->document()->blockCount());
    });
    lines.Clear();
    lines.Add("Processo concluido...");
    QCoreApplication::processEvents();
    EXPECT_EQ(InControl(), "Processo concluido...\n");
    EXPECT_EQ(lines.Lines(), Lines{"Processo concluido..."});
    EXPECT_LT(mostBlocks, 100);
}

// Typing while additions wait or while the control shows only the last
// lines: the whole log reaches the control first, the key lands after it.
TEST_F(ShownMemoTest, TypingWhileAdditionsWaitLandsAfterThem)
{
    lines.SetPaintInterval(std::chrono::hours(1));
    lines.Add("a\r\n");
    lines.Add("b\r\n");
    QTest::keyClick(edit, Qt::Key_Z);
    // The b was still waiting when the key came, so it had to be inserted before the z.
    EXPECT_EQ(InControl(), "a\n\nb\n\nz");
    EXPECT_EQ(lines.Lines(), (Lines{"a", "", "b", "", "z"}));
}

TEST_F(QuickRunMemoTest, TypingWhileTheControlShowsTheLastLinesLandsAfterTheWholeLog)
{
    QTest::keyClick(edit, Qt::Key_Z);
    EXPECT_EQ(InControl(), logged + "z");
    EXPECT_EQ(lines[lines.Count() - 1], "z");
    // The z starts a line after the final break, which adds one to the 3002 lines logged.
    EXPECT_EQ(lines.Count(), 1000 * 3 + 2 + 1);
}

TEST_F(MemoTest, TheMemoWrapsHasNoScrollBarsIsEditableAndTabLeavesIt)
{
    QPlainTextEdit* edit = memo.TextEdit();
    // Long lines fold at the memo's width, so no text runs out of sight sideways although there is
    // no horizontal scroll bar.
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->tabChangesFocus());
}
