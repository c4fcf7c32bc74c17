/*
 * Checks how string lists load, change and give back their text, with the line break of each line
 * as the main thread. Loaded lines remember the break they had in the file, and lines from other
 * sources get CR LF unless the caller names one. The load tests write bytes to a temporary file
 * and read them back through LoadFromFile. Others check that a failed load leaves the list
 * unchanged, that a subclass with its own storage still works and that the change event fires once
 * per bulk change.
 */
#include "StringList.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The process id in the name keeps test processes that run at the same time apart.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            ("stringlist-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The list loaded from a file holding the bytes.
void LoadBytes(const std::string& bytes, TStrings& list)
{
    const std::string path = TempPath("load.txt");
    WriteBytes(path, bytes);
    list.LoadFromFile(path);
    std::filesystem::remove(path);
}

std::vector<std::string> LoadBytes(const std::string& bytes)
{
    TStringList list;
    LoadBytes(bytes, list);
    return list.Lines();
}

using Lines = std::vector<std::string>;
using enum TLineBreak;

// Reads one break per line, so comparing the result also checks that there are as many breaks as
// lines.
std::vector<TLineBreak> BreaksOf(const TStrings& list)
{
    std::vector<TLineBreak> breaks;
    for (int i = 0; i < list.Count(); ++i)
        breaks.push_back(list.Break(i));
    return breaks;
}

TEST(StringListLoad, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem)
{
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // A line feed ends a line and does not open another: "a\n" is one line, and "a\r\n\r\n" is "a"
    // and one empty line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"a\rb\n", {"a\rb"}},                     // a lone CR is text
        {"x\r", {"x\r"}},                         // no LF after it: kept
        {"\xe7\xe3o \xba\n", {"\xe7\xe3o \xba"}}, // bytes pass unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadBytes(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(StringListLoad, EachLineRemembersItsBreakAndTextGivesThemBack)
{
    struct Case {
        std::string bytes;
        std::vector<TLineBreak> breaks;
        std::string text;
    };
    // Text ends the last line too, even if the file did not: the four bytes "a\r\nb" come back as
    // six.
    const Case cases[] = {
        {"a\nb\n", {Lf, Lf}, "a\nb\n"},
        {"a\r\nb\r\n", {CrLf, CrLf}, "a\r\nb\r\n"},
        {"a\nb\r\n\nc\r\n", {Lf, CrLf, Lf, CrLf}, "a\nb\r\n\nc\r\n"},
        {"a\r\nb", {CrLf, CrLf}, "a\r\nb\r\n"}, // the last takes the break before it
        {"a\nb\r\nc", {Lf, CrLf, CrLf}, "a\nb\r\nc\r\n"},
        {"a", {Lf}, "a\n"}, // one line: LF
        {"a\rb\n", {Lf}, "a\rb\n"},
    };
    for (const auto& c : cases) {
        TStringList list;
        LoadBytes(c.bytes, list);
        EXPECT_EQ(BreaksOf(list), c.breaks) << testing::PrintToString(c.bytes);
        EXPECT_EQ(list.Text(), c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(StringListLoad, LinesAcrossTheReadersChunksKeepTheirBreaks)
{
    // The CR of the first break is the last byte of the first 64 KiB read.
    const std::string first(65535, 'x');
    // Longer than one chunk: after the LF that opens the second 64 KiB, this line runs on into the
    // third. The "z" after it has no break and takes the LF before it.
    const std::string second(70000, 'y');
    TStringList list;
    LoadBytes(first + "\r\n" + second + "\nz", list);
    EXPECT_EQ(list.Lines(), (Lines{first, second, "z"}));
    EXPECT_EQ(BreaksOf(list), (std::vector<TLineBreak>{CrLf, Lf, Lf}));
}

TEST(StringList, BreaksTravelWithTheirLinesAndOtherLinesGetCrLf)
{
    TStringList file;
    LoadBytes("a\nb\r\nc\n", file);

    TStringList copy;
    copy.Add("old");
    copy.Assign(file);
    EXPECT_EQ(copy.Text(), "a\nb\r\nc\n");
    copy.AddStrings(file);
    EXPECT_EQ(copy.Text(), "a\nb\r\nc\na\nb\r\nc\n");
    // The list is its own source here. It must append the six lines it had at the start, giving
    // twelve, and not chase the lines it is adding.
    copy.AddStrings(copy);
    EXPECT_EQ(copy.Text(), "a\nb\r\nc\na\nb\r\nc\na\nb\r\nc\na\nb\r\nc\n");

    copy.Assign(file);
    copy.Insert(1, "new");
    copy.Add("added");
    // Removes "a" together with its LF. "new", "b", "c" and "added" remain, so index 1 below is
    // "b", whose CR LF passes to "B".
    copy.Delete(0);
    copy.Put(1, "B"); // keeps the break of the line it replaces
    EXPECT_EQ(copy.Text(), "new\r\nB\r\nc\nadded\r\n");
    copy.Add("lf", Lf);
    EXPECT_EQ(copy.Break(copy.Count() - 1), Lf);

    copy.SetText("x\ny\n");
    EXPECT_EQ(copy.Text(), "x\r\ny\r\n") << "a text set by a caller comes from no file";
    copy.Assign(Lines{"p", "q"});
    EXPECT_EQ(copy.Text(), "p\r\nq\r\n");
    copy.Assign(file);
    // Clear must forget the breaks as well, or "r" would inherit the LF of the old first line.
    copy.Clear();
    copy.Add("r");
    EXPECT_EQ(copy.Text(), "r\r\n");
}

// A list that keeps its lines itself, as the log box does: it overrides the
// four changes and never calls the base's.
class MirroredStrings : public TStrings {
public:
    void Insert(int index, std::string line) override
    {
        WillChange();
        // The mirror takes its copy first, because the next line moves the text away.
        mirror.insert(mirror.begin() + index, line);
        lines_.insert(lines_.begin() + index, std::move(line));
        DidChange();
    }
    void Delete(int index) override
    {
        mirror.erase(mirror.begin() + index);
        lines_.erase(lines_.begin() + index);
    }
    void Put(int index, std::string line) override
    {
        // Assigns from right to left, so both vectors receive the new line. Like the other
        // overrides, this leaves the breaks alone.
        lines_[static_cast<size_t>(index)] = mirror[static_cast<size_t>(index)] = line;
    }
    void Clear() override
    {
        mirror.clear();
        lines_.clear();
    }
    std::vector<std::string> mirror;
};

TEST(StringList, ASubclassThatKeepsItsOwnLinesStillSeesEveryChange)
{
    TStringList file;
    LoadBytes("a\nb\nc\n", file);
    MirroredStrings list;
    list.Add("x");
    // The mirror loses "x" and gains the three lines, so Assign makes its changes through the
    // overridden methods.
    list.Assign(file);
    EXPECT_EQ(list.mirror, (Lines{"a", "b", "c"}));
    EXPECT_EQ(list.Text(), "a\nb\nc\n");
    list.Delete(0); // out of step with the breaks from here on: every line reads CR LF
    EXPECT_EQ(list.Text(), "b\r\nc\r\n");
    // The appended lines bring their LF with them, while "b" and "c", whose breaks were lost with
    // the Delete, stay at CR LF.
    list.AddStrings(file);
    list.Add("d", Lf);
    EXPECT_EQ(list.mirror, (Lines{"b", "c", "a", "b", "c", "d"}));
    EXPECT_EQ(list.Text(), "b\r\nc\r\na\nb\nc\nd\n");
    LoadBytes("e\r\n", list);
    EXPECT_EQ(list.mirror, Lines{"e"});
    EXPECT_EQ(list.Text(), "e\r\n");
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
    // The old line is still there, so a load must not clear the list before the file has been
    // opened.
    EXPECT_EQ(list.Lines(), Lines{"kept"});
}

// A file that cannot be read raises the platform's errors, with the file's
// name and the system's text, and leaves the list as it was.
void ExpectLoadFails(const std::string& path, const std::string& message, bool openError)
{
    TStringList list;
    list.Add("kept");
    try {
        list.LoadFromFile(path);
        ADD_FAILURE() << "no error for " << path;
    } catch (const EFOpenError& e) {
        // Either exception type is caught and compared with openError, so the right message in the
        // wrong type fails as well.
        EXPECT_TRUE(openError) << e.Message;
        EXPECT_EQ(e.Message, message);
    } catch (const EReadError& e) {
        EXPECT_FALSE(openError) << e.Message;
        EXPECT_EQ(e.Message, message);
    }
    EXPECT_EQ(list.Lines(), Lines{"kept"});
}

TEST(StringListLoad, AFolderAVanishedFileAndAReadErrorRaiseThePlatformsErrors)
{
    const std::string folder = TempPath("folder");
    std::filesystem::create_directory(folder);
    ExpectLoadFails(folder, "Cannot open file \"" + folder + "\". Is a directory.", true);
    std::filesystem::remove(folder);

    const std::string gone = TempPath("gone.sql");
    WriteBytes(gone, "COMMIT;\n");
    std::filesystem::remove(gone);
    ExpectLoadFails(gone, "Cannot open file \"" + gone + "\". No such file or directory.", true);

    // Opens as a file of length 0, and its first read fails.
    ExpectLoadFails("/proc/self/mem", "Cannot read file \"/proc/self/mem\". Input/output error.", false);
}

// The child's exit code tells what happened: 0 for the expected message, 1 for another message, 2
// for no error or another exception, 3 if root could not be given up. The group is changed before
// the user, since without root the process could no longer change its group. All this happens in
// the child, so the test process keeps its rights.
TEST(StringListLoadDeathTest, AFileWithoutReadPermissionRaisesOpenError)
{
    const std::string path = TempPath("locked.sql");
    WriteBytes(path, "COMMIT;\n");
    ::chmod(path.c_str(), 0);
    // Root reads any file: the load runs in a child that has given up root.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            try {
                TStringList list;
                list.LoadFromFile(path);
            } catch (const EFOpenError& e) {
                std::_Exit(e.Message == "Cannot open file \"" + path + "\". Permission denied." ? 0 : 1);
            } catch (...) {
            }
            std::_Exit(2);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

TEST(StringList, TextEndsEveryLineWithCrLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    // SetText takes CR LF, a lone LF and the lone CR at the end as breaks. Loading from a file
    // differs there: it keeps a CR without an LF as text.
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
    // An empty value removes the whole line and does not leave "password=" behind.
    list.SetValue("password", "");
    EXPECT_EQ(list.Lines(), (Lines{"user_name=ALICE", "force_write=0"}));
    // Names are compared whole, so "user" does not find "user_name".
    EXPECT_EQ(list.IndexOfName("user"), -1);
}

TEST(StringList, BeforeChangeFiresBeforeEachChangeAndOncePerBulkChange)
{
    TStringList list;
    int calls = 0;
    // The list never has 99 lines here, so the 0 expected below can only come from the handler.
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
    // Replaces two lines by three but counts as a single change.
    list.Assign(source);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(list.Lines(), (Lines{"a", "b", "c"}));

    // The updates nest. The inner EndUpdate must not close the batch, so Delete and Put together
    // raise the count by one, from 3 to 4.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    list.Put(0, "B");
    list.EndUpdate();
    EXPECT_EQ(calls, 4);

    list.Clear();
    list.Clear(); // nothing left to change
    EXPECT_EQ(calls, 5);
}

} // namespace
