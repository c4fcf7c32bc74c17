// The catalogue check, on the committed resources and on copies of them with
// one invariant broken each; and the catalogue-check command's exit codes.
#include "CatalogueCheck.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds the check a script and an archive held as byte strings, first as committed and then with
// one small edit each. The committed pair is read from disk once, and every broken case works on
// its own copy, so edits cannot add up. A case passes when its expected text occurs among the
// joined messages; further messages are allowed, as one edit can upset several rules. The last
// tests run the command itself and tell its exit codes apart: 0 for no findings, 1 for findings, 2
// for missing arguments or unreadable files.
const std::string kScriptPath = std::string(CATALOGUE_RESOURCES) + "/seed_script.sql";
const std::string kArchivePath = std::string(CATALOGUE_RESOURCES) + "/report_archive.bin";

// Binary mode keeps CR LF and NUL bytes as they are, which the check depends on. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Default construction reads both files; copying an existing object does not touch the disk.
struct Catalogue {
    std::string script = ReadFile(kScriptPath);
    std::string archive = ReadFile(kArchivePath);
};

const Catalogue& Committed()
{
    // Read at the first call and then kept, so the archive of over 9 MB is loaded from disk once
    // per run.
    static const Catalogue catalogue;
    return catalogue;
}

// Ends each message with a line break, and gives "" for an empty list, which is how the test of
// the committed files recognises success.
std::string Joined(const std::vector<std::string>& messages)
{
    std::string out;
    for (const auto& m : messages)
        out += m + "\n";
    return out;
}

// Changes the first match only. ASSERT needs a void function and returns from this one alone: if
// the text is missing, the test fails but its caller carries on with the string unchanged.
void ReplaceOnce(std::string& s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}

// The byte offset of the start of a 1-based line.
size_t LineStart(const std::string& s, int line)
{
    size_t pos = 0;
    for (int i = 1; i < line; ++i)
        pos = s.find('\n', pos) + 1;
    return pos;
}

TEST(CatalogueCheck, CommittedResourcesHoldEveryInvariant)
{
    // Catches a wrong resource path here, since ReadFile reports a missing file as an empty
    // string.
    ASSERT_FALSE(Committed().script.empty()) << kScriptPath;
    ASSERT_EQ(Committed().archive.size(), 9582199u) << kArchivePath;
    EXPECT_EQ(Joined(CheckCatalogue(Committed().script, Committed().archive)), "");
}

struct Breakage {
    const char* name;
    std::function<void(Catalogue&)> apply;
    // May be just part of a message, as the search is for a substring.
    const char* expected; // a message that must be among the check's
};

// GoogleTest finds this by its name and signature, and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Breakage& b, std::ostream* os)
{
    *os << b.name;
}

class BrokenCatalogue : public testing::TestWithParam<Breakage> {};

TEST_P(BrokenCatalogue, IsReported)
{
    Catalogue c = Committed();
    GetParam().apply(c);
    auto messages = CheckCatalogue(c.script, c.archive);
    EXPECT_NE(Joined(messages).find(GetParam().expected), std::string::npos)
        << "expected \"" << GetParam().expected << "\" among:\n"
        << Joined(messages);
}

// Expected texts carry exact positions and totals, so changing the resources means updating them
// here. In BlobLengthChanged, reference 1 starts at 0 and grows from 0x2726 to 0x2727 bytes, so it
// ends one byte after reference 2 starts. Edits to the archive keep its length, apart from
// ArchiveShortened: 9582199 bytes is 0x00923677, and one less is 0x00923676.
const Breakage kBreakages[] = {
    {"DroppedEmptyLine",
     [](Catalogue& c) {
         size_t at = LineStart(c.script, 175);
         c.script.erase(at, 2);
     },
     "line 175 should be empty"},
    {"EmptyLineAdded", [](Catalogue& c) { c.script.insert(LineStart(c.script, 1678), "\r\n"); },
     "line 1678 should not be empty"},
    {"BlobLengthChanged",
     [](Catalogue& c) { ReplaceOnce(c.script, ":h00000000_00002726", ":h00000000_00002727"); },
     "blob reference 2 starts at 0x00002726 but the previous document ends at 0x00002727"},
    {"ZeroLengthReference",
     [](Catalogue& c) { ReplaceOnce(c.script, ":h00000000_00002726", ":h00000000_00000000"); },
     "blob reference 1 (statement 761) has length 0"},
    {"VersionFlipped", [](Catalogue& c) { ReplaceOnce(c.archive, "Version=\"4.8.5\"", "Version=\"4.8.6\""); },
     "documents with Version 4.8.5: 242, expected 243"},
    {"NulOfADocumentRemoved",
     [](Catalogue& c) {
         // The explicit length 3 keeps the NUL in the search text. Overwriting the NUL with a
         // space leaves all later offsets valid, so the count alone drops from 41 to 40.
         size_t at = c.archive.find(std::string("\r\n\0", 3));
         ASSERT_NE(at, std::string::npos);
         c.archive[at + 2] = ' ';
     },
     "documents ending in CR LF and NUL after </TfrxReport>: 40, expected 41"},
    {"ByteAbove127OutsideLiteral",
     [](Catalogue& c) { ReplaceOnce(c.script, "MATCHING (FIL_CODIGO);", "MATCHING (FIL_CODIGO\xC9);"); },
     "line 3 column 52 holds byte 0xC9 outside a string literal"},
    {"TabInALine",
     [](Catalogue& c) { ReplaceOnce(c.script, "VALUES (1, 'Empresa'", "VALUES (1,\t'Empresa'"); },
     "line 2 column 44 holds control character 0x09"},
    {"BlobFileRenamed",
     [](Catalogue& c) { ReplaceOnce(c.script, "'C:\\rel_inicial.lob'", "'C:\\rel_inicial.lbo'"); },
     "statement 760 should be SET BLOBFILE 'C:\\rel_inicial.lob';"},
    {"CommitMoved",
     [](Catalogue& c) { ReplaceOnce(c.script, "\r\nCOMMIT WORK;\r\n", "\r\nCOMMIT  WORK;\r\n"); },
     "statement 59 should be COMMIT WORK;"},
    {"WrongIndentation",
     [](Catalogue& c) {
         // Takes away one of the 33 spaces. The same indentation explains column 44 in TabInALine:
         // 33 spaces, ten characters of "VALUES (1," and then the tab, counting from 1.
         ReplaceOnce(c.script, "\r\n                                 VALUES (1, 'Empresa'",
                     "\r\n                                VALUES (1, 'Empresa'");
     },
     "statement 1: line 2 should begin with 33 spaces and \"VALUES (\""},
    {"DuplicateFilterCode",
     [](Catalogue& c) { ReplaceOnce(c.script, "VALUES (2, 'Filial'", "VALUES (1, 'Filial'"); },
     "statement 2: FIL_CODIGO 1 is seeded twice"},
    {"DateOutOfRange",
     [](Catalogue& c) { ReplaceOnce(c.script, "'2015-11-30', '2010-03-16'", "'2015-12-01', '2010-03-16'"); },
     "statement 1: GFILTRO_RELATORIO.DATAMOD should be a date from 2010-03-16 to 2015-11-30"},
    {"SemicolonAddedToInlineDocument",
     [](Catalogue& c) { ReplaceOnce(c.script, "Recursos Humanos", "Recursos;Humanos"); },
     "\";\" in the inline report document: 41, expected 40"},
    {"QuestionMarkOutsideLiteral",
     [](Catalogue& c) { ReplaceOnce(c.script, "MATCHING (FIL_CODIGO);", "MATCHING (FIL_CODIGO?);"); },
     "line 3 column 52: \"?\" outside a string literal"},
    {"TrailingSpaceOutsideLiteral",
     [](Catalogue& c) { ReplaceOnce(c.script, "DATAMOD, DATACADASTRO)\r\n", "DATAMOD, DATACADASTRO) \r\n"); },
     "line 1 ends in a space outside a multi-line literal"},
    {"LfWithoutCr", [](Catalogue& c) { c.script.erase(LineStart(c.script, 2) - 2, 1); },
     "line 1 ends in LF without CR"},
    {"DocumentNotWellFormed", [](Catalogue& c) { ReplaceOnce(c.archive, "</Datasets>", "</Dataset_>"); },
     "document 1 (statement 761) is not well-formed XML: end tag </Dataset_> does not match"},
    {"ArchiveShortened", [](Catalogue& c) { c.archive.pop_back(); },
     "the last blob reference ends at 0x00923677 but the archive has 0x00923676 bytes"},
    {"ByteOrderMark", [](Catalogue& c) { c.archive.replace(0, 3, "\xEF\xBB\xBF"); },
     "document 1 (statement 761) starts with a byte-order mark"},
};

// The case name becomes the last part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, BrokenCatalogue, testing::ValuesIn(kBreakages),
                         [](const testing::TestParamInfo<Breakage>& info) { return info.param.name; });

// The command, run as a user runs it.
CommandRun RunTool(const std::string& arguments)
{
    // Arguments are pasted in without quotes, so callers have to pass paths that contain no
    // spaces.
    return RunCommand(std::string(CATALOGUE_CHECK_TOOL) + " " + arguments);
}

TEST(CatalogueCheckTool, ExitsZeroOnTheCommittedResources)
{
    auto run = RunTool(kScriptPath + " " + kArchivePath);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(CatalogueCheckTool, ExitsOneWithTheMessagesWhenAnInvariantBreaks)
{
    auto path = std::filesystem::temp_directory_path() / "catalogue-check-short.bin";
    // Drops the last byte, giving 9582198. The temporary stream is closed when the statement ends,
    // so the file is complete before the tool reads it.
    std::ofstream(path, std::ios::binary) << Committed().archive.substr(0, Committed().archive.size() - 1);
    auto run = RunTool(kScriptPath + " " + path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("the archive has 9582198 bytes, expected 9582199\n"), std::string::npos)
        << run.output;
}

TEST(CatalogueCheckTool, ExitsTwoWhenAFileCannotBeRead)
{
    auto run = RunTool(kScriptPath + " /nonexistent/report_archive.bin");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("cannot read /nonexistent/report_archive.bin: No such file or directory"),
              std::string::npos)
        << run.output;
    // A folder exists but cannot be read as a file, which is a different failure from a missing
    // one; here it also stands in the first argument, not the second.
    auto folder = std::filesystem::temp_directory_path();
    run = RunTool(folder.string() + " " + kArchivePath);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("cannot read " + folder.string() + ": Is a directory"), std::string::npos)
        << run.output;
}

TEST(CatalogueCheckTool, ExitsTwoWithoutBothArguments)
{
    EXPECT_EQ(RunTool(kScriptPath).status, 2);
}

} // namespace
