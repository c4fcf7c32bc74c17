// The memo's lines: every change reaches the text control, lines added at
// the end together when the message loop runs; a line added with CR LF
// inside becomes several lines, and what the operator types comes back
// through the lines.
#include "Memo.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {
using Lines = std::vector<std::string>;

class MemoTest : public ::testing::Test {
protected:
    std::string Shown() const { return memo.TextEdit()->toPlainText().toStdString(); }

    TMemo memo{nullptr};
    TMemoStrings& lines = memo.Lines();
};
} // namespace

TEST_F(MemoTest, ChangesShowAsTheControlsLines)
{
    struct Case {
        const char* what;
        std::function<void(TMemoStrings&)> change;
        Lines lines;
        std::string shown;
    } cases[] = {
        {"a statement's text with its own break and the memo's",
         [](TMemoStrings& l) { l.Add("COMMIT WORK\r\n"); },
         {"COMMIT WORK", ""},
         "COMMIT WORK\n\n"},
        {"two statements one after the other",
         [](TMemoStrings& l) {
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
    EXPECT_EQ(lines.Count(), 2);
}

TEST_F(MemoTest, AnsiTextShowsAsItsCharactersAndComesBackAsItsBytes)
{
    lines.Add("Relat\xF3rio \x80 \xBA");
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
    EXPECT_EQ(Shown(), "ola\nx");
    QTest::keyClick(memo.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(memo.TextEdit(), "yz");
    EXPECT_EQ(lines.Lines(), (Lines{"ola", "x", "yz"}));
    memo.TextEdit()->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo.TextEdit(), Qt::Key_Delete);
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
    EXPECT_EQ(memo.TextEdit()->document()->blockCount(), 4582 * 4 + 1);
    EXPECT_EQ(lines[lines.Count() - 2], "                              MATCHING (CDLAYOUT, FIL_CODIGO)");
    lines.Clear();
    lines.Add("Processo concluido...");
    EXPECT_EQ(lines.Lines(), Lines{"Processo concluido..."});
}

TEST_F(MemoTest, AddedLinesReachTheControlWhenTheLoopRunsAndAClearedLogNever)
{
    QPlainTextEdit* edit = memo.Widget() ? static_cast<QPlainTextEdit*>(memo.Widget()) : nullptr;
    ASSERT_NE(edit, nullptr);
    lines.Add("INSERT INTO T VALUES (1)\r\n");
    lines.Add("COMMIT WORK\r\n");
    EXPECT_EQ(edit->document()->blockCount(), 1) << "nothing reaches the control before the loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->toPlainText().toStdString(), "INSERT INTO T VALUES (1)\n\nCOMMIT WORK\n\n");
    EXPECT_EQ(edit->textCursor().position(), edit->document()->characterCount() - 1) << "the caret follows";

    // A log cleared before the loop runs never reaches the control.
    int edits = 0;
    QObject::connect(edit->document(), &QTextDocument::contentsChange, [&](int, int, int) { ++edits; });
    for (int i = 0; i < 100; ++i) lines.Add("UPDATE OR INSERT INTO T (A) VALUES (1) MATCHING (A)\r\n");
    lines.Clear();
    lines.Add("Processo concluido...");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->toPlainText().toStdString(), "Processo concluido...\n");
    EXPECT_LT(edits, 5) << "the clear and one insertion, not one edit per added line";

    // A change in the middle first gives the control what is pending.
    lines.Add("X");
    lines.Insert(0, "first");
    EXPECT_EQ(edit->toPlainText().toStdString(), "first\nProcesso concluido...\nX\n");
}

TEST_F(MemoTest, TheMemoWrapsHasNoScrollBarsIsEditableAndTabLeavesIt)
{
    QPlainTextEdit* edit = memo.TextEdit();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->tabChangesFocus());
}
