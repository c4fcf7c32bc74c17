// The resources as the program links them: the bytes of resources/ in
// place, and the seed script's lines as the window loads them.
#include "ResourceStream.h"
#include "ScriptLines.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {
// Reads the whole file. A path that cannot be opened gives an empty string, not an error, so a
// comparison against a non-empty resource then fails.
std::string ReadFile(const char* path)
{
    // Binary mode keeps CR LF pairs as they stand; a text-mode read on Windows would turn them
    // into LF and the bytes would differ.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The view borrows the stream's memory, so the stream must outlive it.
std::string_view Bytes(TResourceStream& stream)
{
    return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}
} // namespace

TEST(ProgramResourcesTest, TheLinkedBytesAreTheFilesBytes)
{
    struct Case {
        std::string name;
        const char* file;
    } cases[] = {{SeedScriptResource, SEED_SCRIPT_FILE}, {"#1", REPORT_ARCHIVE_FILE}};
    for (const auto& c : cases) {
        TResourceStream stream(c.name, RT_RCDATA);
        // EXPECT_TRUE on the comparison keeps a mismatch from printing both files whole; the
        // message gives the two names instead.
        EXPECT_TRUE(Bytes(stream) == ReadFile(c.file)) << c.name << " differs from " << c.file;
    }
    // The loop reached the archive under the name "#1"; here it is opened by its numeric ID, and
    // comparing the size is enough.
    auto archive = TResourceStream::CreateFromID(ReportArchiveResource, RT_RCDATA);
    EXPECT_EQ(archive.Size(), static_cast<int64_t>(ReadFile(REPORT_ARCHIVE_FILE).size()));
}

TEST(ProgramResourcesTest, TheSeedScriptComesThroughLineForLine)
{
    TResourceStream stream(SeedScriptResource, RT_RCDATA);
    std::string_view text = Bytes(stream);
    if (text.empty()) GTEST_SKIP() << "resources/seed_script.sql was not there when this was built";

    TStringList lines;
    LoadScriptLines(text, lines);
    // One line per LF holds only for a script that ends in a break; text after the last LF would
    // make one line more.
    EXPECT_EQ(lines.Count(), std::count(text.begin(), text.end(), '\n'));
    // Joined again with the script's own breaks, the lines are the file.
    EXPECT_TRUE(lines.Text() == text);

    if (lines.Count() != 13947) GTEST_SKIP() << "not the catalogue's seed script";
    std::vector<int> empty;
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].empty()) empty.push_back(i + 1);
    EXPECT_EQ(empty, (std::vector<int>{175, 177, 2273, 2275, 2277, 3551, 3553, 4763, 4765, 4766, 13869, 13871,
                                       13872, 13946}));
    EXPECT_EQ(lines[2275], "SET BLOBFILE 'C:\\rel_inicial.lob';");
    EXPECT_EQ(lines[13946], "COMMIT WORK;");
}
