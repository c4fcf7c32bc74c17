#include "Exceptions.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> LoadBytes(const std::string& bytes)
{
    auto path = std::filesystem::temp_directory_path() / ("stringlist-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    TStringList list;
    list.LoadFromFile(path.string());
    std::filesystem::remove(path);
    return list.Lines();
}

using Lines = std::vector<std::string>;

TEST(StringListLoad, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem)
{
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},  // a lone CR is text
        {"x\r", {"x\r"}},      // no LF after it: kept
        {"\xe7\xe3o \xba\n", {"\xe7\xe3o \xba"}},  // bytes pass unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(LoadBytes(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(StringListLoad, MissingFileRaisesOpenErrorWithFullPath)
{
    TStringList list;
    list.Add("kept");
    try {
        list.LoadFromFile("/nonexistent-dir/script.sql");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message, "Cannot open file \"/nonexistent-dir/script.sql\". No such file or directory.");
    }
    EXPECT_EQ(list.Lines(), Lines{"kept"});
}

TEST(StringList, TextEndsEveryLineWithCrLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    list.SetText("x\r\ny\nz\r");
    EXPECT_EQ(list.Lines(), (Lines{"x", "y", "z"}));
}

TEST(StringList, ValuesReplaceAppendAndRemoveByName)
{
    TStringList list;
    list.Add("user_name=SYSDBA");
    list.Add("password=secret");
    list.SetValue("user_name", "ALICE");
    list.SetValue("force_write", "0");
    EXPECT_EQ(list.Lines(), (Lines{"user_name=ALICE", "password=secret", "force_write=0"}));
    EXPECT_EQ(list.Value("force_write"), "0");
    EXPECT_EQ(list.Value("missing"), "");
    list.SetValue("password", "");
    EXPECT_EQ(list.Lines(), (Lines{"user_name=ALICE", "force_write=0"}));
    EXPECT_EQ(list.IndexOfName("user"), -1);
}

TEST(StringList, BeforeChangeFiresBeforeEachChangeAndOncePerBulkChange)
{
    TStringList list;
    int calls = 0;
    size_t countSeen = 99;
    list.OnChanging = [&](TStringList* sender) {
        ++calls;
        countSeen = sender->Lines().size();
    };

    list.Add("one");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(countSeen, 0u) << "fires before the change";
    list.Add("two");
    EXPECT_EQ(calls, 2);

    TStringList source;
    source.Add("a");
    source.Add("b");
    source.Add("c");
    list.Assign(source);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(list.Lines(), (Lines{"a", "b", "c"}));

    list.BeginUpdate();
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    list.Put(0, "B");
    list.EndUpdate();
    EXPECT_EQ(calls, 4);

    list.Clear();
    list.Clear();  // nothing left to change
    EXPECT_EQ(calls, 5);
}

} // namespace
