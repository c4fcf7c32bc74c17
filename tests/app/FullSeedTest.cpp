// One click with the program's own seed script and report archive seeds a
// trial database with the whole report catalogue; a second click changes
// nothing; a database error part-way keeps exactly the committed blocks.
#include "AppFixture.h"
#include "DatabaseRows.h"
#include "SeedCatalogue.h"

#include "Application.h"
#include "ResourceStream.h"
#include "SqlScripter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {
// Binary mode keeps CR LF pairs as they are; a file that cannot be opened yields an empty string.
std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The copy outlives the stream, and the explicit size carries zero bytes along.
std::string Bytes(TResourceStream& stream)
{
    return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// Splits at CR LF only, so a bare LF stays inside its line. "a\r\nb\r\n" gives "a", "b" and an
// empty last line, and empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// Enough of a cell to tell two apart in a failure message.
std::string Show(const Cell& cell)
{
    if (!cell) return "NULL";
    // The length 3 is needed to include the zero byte in the set; as a plain literal the string
    // would end before it.
    if (cell->size() <= 60 && cell->find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        return "'" + *cell + "'";
    return std::to_string(cell->size()) + " bytes";
}

std::string Difference(const Cell& stored, const Cell& expected)
{
    std::string text = "stored " + Show(stored) + ", expected " + Show(expected);
    if (stored && expected) {
        size_t i = 0;
        // For "abc" and "abd" this stops at 2. When one text is the start of the other, it stops
        // at the shorter one's length.
        while (i < stored->size() && i < expected->size() && (*stored)[i] == (*expected)[i])
            ++i;
        text += ", first difference at byte " + std::to_string(i);
    }
    return text;
}

uint64_t Fnv1a(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    // unsigned char keeps bytes above 127 from being sign-extended, and the product wraps modulo
    // 2^64 as the hash intends.
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Snapshot walks the tables in this order, and the names must be keys of full, whose at() throws
// on an unknown one.
const std::vector<std::string> tableNames = {"GFILTRO_RELATORIO", "GMENU", "GLAYOUTS", "GLAYOUTS_DEFAULT",
                                             "GLAYOUTS_FILTROS"};

// Sets the window's work against a model. SetUp scans the linked script into statements and works
// out from them what each table should hold; a test then clicks the button and compares the rows,
// read over a separate connection, with that model.
class FullSeedTest : public AppFixture {
protected:
    void SetUp() override
    {
        // Google Test still calls TearDown after a skip, so everything released there has to cope
        // with never having been set.
        if (!TestServer::Available()) GTEST_SKIP() << "FB_TEST_HOST is not set: no test server";
        AppFixture::SetUp();
        TResourceStream linkedScript(SeedScriptResource, RT_RCDATA);
        auto linkedArchive = TResourceStream::CreateFromID(ReportArchiveResource, RT_RCDATA);
        // The model is built from the same linked bytes that CreateFormWithProgramResources leaves
        // for the window to run.
        script = Bytes(linkedScript);
        archive = Bytes(linkedArchive);
        if (script.empty() || archive.empty()) GTEST_SKIP() << "no seed script or archive was linked in";
        statements = ScanSeedScript(script);
        // The second argument says how many statements count as run. All of them give the final
        // state; the failure test passes the number of the last commit instead.
        full = ExpectedTables(statements, static_cast<int>(statements.size()));
        ASSERT_EQ(full.size(), tableNames.size());
    }

    void TearDown() override
    {
        // The connections go before the database.
        reader.reset();
        AppFixture::TearDown();
        database.reset();
    }

    void CreateDatabase(const std::string& schema)
    {
        database = std::make_unique<TestDatabase>(CurrentTestName(), schema);
    }

    TDatabase& Reader()
    {
        // Opened at first use, because the database is created only in the test body, and then
        // kept for later reads.
        if (!reader)
            reader = dbrows::Connect(TestServer::ServerText() + ":" + database->Path(), TestServer::User(),
                                     TestServer::Password());
        return *reader;
    }

    // The table's columns in the order of the script's upserts, by key.
    std::vector<Row> Read(const std::string& table)
    {
        const ExpectedTable& model = full.at(table);
        return dbrows::Rows(Reader(), "select " + Join(model.columns, ", ") + " from " + table +
                                          " order by " + Join(model.keys, ", "));
    }

    // An unknown name yields the number of columns, one past the last valid index, so ask only for
    // columns that the script writes.
    size_t Column(const std::string& table, const std::string& name) const
    {
        const auto& columns = full.at(table).columns;
        return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    }

    // Every row of every table, every column, against the model: the same
    // keys, and in each row every value the script last wrote there.
    void ExpectTables(const std::map<std::string, ExpectedTable>& expected)
    {
        ASSERT_EQ(expected.size(), tableNames.size());
        for (const auto& [table, model] : expected) {
            const std::vector<Row> rows = Read(table);
            EXPECT_EQ(rows.size(), model.rows.size()) << table;
            int reported = 0;
            auto row = rows.begin();
            // Both sides are walked in step, which works because both are in key order. After a
            // missing or extra row the following pairs no longer match, so the row count is
            // checked first.
            for (auto it = model.rows.begin(); it != model.rows.end() && row != rows.end(); ++it, ++row) {
                for (size_t c = 0; c < model.columns.size(); ++c) {
                    const Cell want = Expected(it->second[c], archive);
                    // Equal cells leave the counter alone. Of the differing ones the first ten are
                    // described and the rest only counted, so that one shifted row does not flood
                    // the output.
                    if ((*row)[c] == want || ++reported > 10) continue;
                    std::string key;
                    for (long long k : it->first)
                        key += " " + std::to_string(k);
                    ADD_FAILURE() << table << " row" << key << " (in key order), " << model.columns[c] << ": "
                                  << Difference((*row)[c], want);
                }
            }
            EXPECT_EQ(reported, 0) << table << ": cells that differ";
        }
    }

    // Every column of every row of the five tables, ordered by key, with
    // each cell's length before its bytes so that no two contents read
    // alike.
    std::string Snapshot()
    {
        std::string bytes;
        for (const std::string& table : tableNames) {
            bytes += table + "\n";
            // Selecting every column also covers any that the script does not write.
            for (const Row& row : dbrows::Rows(Reader(), "select * from " + table + " order by " +
                                                             Join(full.at(table).keys, ", "))) {
                // The cells "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc". NULL
                // is "N" and an empty text "0:", so these differ too.
                for (const Cell& cell : row)
                    bytes += cell ? std::to_string(cell->size()) + ":" + *cell : std::string("N");
                bytes += "\n";
            }
        }
        return bytes;
    }

    void CountEvents()
    {
        auto logged = form->SqlScripter1->BeforeStatementExecute;
        // Wraps the handler that the form has set, so a form must exist. The count rises before a
        // statement runs and therefore includes one that fails.
        form->SqlScripter1->BeforeStatementExecute = [this, logged](TComponent* sender, int line, int number,
                                                                    const TStatementDesc& desc,
                                                                    TStrings* statement) {
            ++events;
            logged(sender, line, number, desc, statement);
        };
    }

    std::vector<SeedStatement> statements;
    std::map<std::string, ExpectedTable> full;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TDatabase> reader;
    int events = 0;
};

TEST_F(FullSeedTest, OneClickSeedsTheWholeCatalogue)
{
    CreateDatabase(ReadText(TRIAL_SCHEMA_FILE));
    CreateFormWithProgramResources();
    UseDatabase(*database);
    CountEvents();
    form->Button1->Click();

    // The text after << is evaluated only when the expectation fails, and then there is a box for
    // front() to return.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().Text;
    // The window's parser and the model's scanner split the script independently; agreement on the
    // count shows that neither joins or cuts statements differently.
    EXPECT_EQ(events, form->SqlScripter1->StatementCount());
    EXPECT_EQ(events, 4582);
    EXPECT_EQ(static_cast<int>(statements.size()), 4582);
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole archive.
    EXPECT_TRUE(ReadFile(BlobPath()) == archive) << "the blob file is not the archive";

    // Every document that a reference still stands for arrives whole: the
    // lengths of the references, but for the row the last upsert writes
    // again with its document inline.
    std::regex reference(R"(VALUES \((\d+),[^\n]*:h[0-9A-F]{8}_([0-9A-F]{8}))");
    long long expected = 0;
    int references = 0;
    // Group 1 is the row's key and group 2 the length in hexadecimal: ":h00000010_0000001F" adds
    // 31 bytes. Since [^\n]* cannot cross a line break, key and reference come from the same line.
    for (auto it = std::sregex_iterator(script.begin(), script.end(), reference);
         it != std::sregex_iterator(); ++it) {
        ++references;
        // Row 386 still counts as a reference but not towards the length, and the query below
        // leaves it out in the same way.
        if ((*it)[1] != "386") expected += std::stoll((*it)[2], nullptr, 16);
    }
    EXPECT_EQ(
        database->Isql("select sum(octet_length(LAYOUT_RELATORIO)) from GLAYOUTS where CDLAYOUT <> 386;"),
        std::to_string(expected));
    // COUNT of a column skips NULLs. Row 386 is counted on both sides: by its reference in the
    // script and by its inline document in the table.
    EXPECT_EQ(database->Isql("select count(LAYOUT_RELATORIO) from GLAYOUTS;"), std::to_string(references));
    EXPECT_EQ(database->Isql("select count(*) from GFILTRO_RELATORIO; select count(*) from GMENU;"
                             "select count(*) from GLAYOUTS; select count(*) from GLAYOUTS_DEFAULT;"
                             "select count(*) from GLAYOUTS_FILTROS;"),
              "58 698 376 403 3032");

    ExpectTables(full);

    // The report documents, byte for byte, by the model's own reading of
    // the references.
    const std::vector<Row> layouts = Read("GLAYOUTS");
    ASSERT_EQ(layouts.size(), 376u);
    // These indexes are used both for the rows read and for the values of the scanned statements,
    // so the two must share one column order.
    const size_t code = Column("GLAYOUTS", "CDLAYOUT"), document = Column("GLAYOUTS", "LAYOUT_RELATORIO");
    std::map<long long, SeedValue> lastDocument; // by CDLAYOUT, as the last upsert left it
    std::vector<std::pair<long long, SeedValue>> referenced;
    for (const SeedStatement& s : statements) {
        if (s.table != "GLAYOUTS") continue;
        const long long key = std::stoll(s.values[code].text);
        // A later upsert of the same key overwrites the entry, whereas referenced keeps every
        // reference, including the one of row 386 that is replaced later.
        lastDocument[key] = s.values[document];
        if (s.values[document].kind == SeedValue::Kind::BlobReference)
            referenced.emplace_back(key, s.values[document]);
    }
    ASSERT_EQ(referenced.size(), 370u);
    uint64_t next = 0;
    std::set<long long> endingInNul;
    for (const auto& [key, ref] : referenced) {
        // Each reference has to start where the one before it ended. Together with the size check
        // after the loop this rules out gaps, overlaps and unused bytes: lengths 10 and 5 need
        // offsets 0 and 10 and an archive of 15 bytes.
        EXPECT_EQ(ref.offset, next) << "the references tile the archive, CDLAYOUT " << key;
        next = ref.offset + ref.length;
        // An empty document has no last byte, and at offset 0 the index would wrap round.
        if (ref.length > 0 && archive[ref.offset + ref.length - 1] == '\0') endingInNul.insert(key);
    }
    EXPECT_EQ(next, archive.size());
    // Documents that end in a zero byte are the ones a copy that treats them as C strings would
    // shorten, so their keys are followed into the table below.
    EXPECT_EQ(endingInNul.size(), 41u);

    int fromArchive = 0, nulls = 0;
    std::set<long long> storedEndingInNul;
    for (const Row& row : layouts) {
        const long long key = std::stoll(*row[code]);
        const Cell& stored = row[document];
        const SeedValue& last = lastDocument.at(key);
        if (stored && !stored->empty() && stored->back() == '\0') storedEndingInNul.insert(key);
        if (last.kind == SeedValue::Kind::BlobReference) {
            ++fromArchive;
            EXPECT_TRUE(stored == Expected(last, archive))
                << "CDLAYOUT " << key << ": " << Difference(stored, Expected(last, archive));
        } else if (last.kind == SeedValue::Kind::Null) {
            ++nulls;
            EXPECT_EQ(stored, std::nullopt) << "CDLAYOUT " << key;
        }
    }
    // 369 documents from the archive, 6 NULLs and the inline one of row 386 make up the 376 rows.
    EXPECT_EQ(fromArchive, 369);
    EXPECT_EQ(nulls, 6);
    std::set<long long> archiveEndingInNul = endingInNul;
    // The inline document has replaced the archive's one for this row, so a final zero byte there
    // is no longer expected. Erasing a key that is not in the set does nothing.
    if (lastDocument.at(386).kind != SeedValue::Kind::BlobReference) archiveEndingInNul.erase(386);
    EXPECT_EQ(storedEndingInNul, archiveEndingInNul);

    // The inline document of the last upsert, as its literal stands in the
    // script.
    const SeedStatement& inlineUpsert = statements[4580];
    // Index 4580 is statement 4581, the last but one. These asserts stop the test if the script
    // changes and another statement takes that place.
    ASSERT_EQ(inlineUpsert.table, "GLAYOUTS");
    ASSERT_EQ(inlineUpsert.values[code].text, "386");
    const SeedValue& inlineDocument = inlineUpsert.values[document];
    ASSERT_EQ(inlineDocument.kind, SeedValue::Kind::Literal);
    // 62 lines mean 61 CR LF breaks inside the literal.
    EXPECT_EQ(Lines(inlineDocument.text).size(), 62u);
    EXPECT_EQ(inlineDocument.text.rfind("<?xml", 0), 0u);
    const auto row386 =
        std::find_if(layouts.begin(), layouts.end(), [&](const Row& r) { return r[code] == "386"; });
    // Has to stop the test here, as the iterator is dereferenced next.
    ASSERT_NE(row386, layouts.end());
    EXPECT_TRUE((*row386)[document] == inlineDocument.text)
        << Difference((*row386)[document], inlineDocument.text);

    // Multi-line literals: their breaks are stored as CR LF, never as a
    // bare LF.
    std::map<std::string, const SeedStatement*> lastUpsert;
    // The pointers stay valid because statements is not changed after SetUp; a later upsert of a
    // key replaces the earlier pointer.
    for (const SeedStatement& s : statements)
        if (s.table == "GLAYOUTS") lastUpsert[s.values[code].text] = &s;
    std::set<std::string> multiLineRows;
    for (const Row& row : layouts) {
        const SeedStatement& last = *lastUpsert.at(*row[code]);
        for (size_t c = 0; c < last.values.size(); ++c) {
            const SeedValue& value = last.values[c];
            // The document column was compared above. Of the others, only literals that contain a
            // CR LF matter here.
            if (c == document || value.kind != SeedValue::Kind::Literal ||
                value.text.find("\r\n") == std::string::npos)
                continue;
            // A set, so a row with several multi-line texts counts once.
            multiLineRows.insert(*row[code]);
            EXPECT_TRUE(row[c] == value.text) << "CDLAYOUT " << *row[code] << " " << last.columns[c] << ": "
                                              << Difference(row[c], value.text);
            // A NULL has already failed the comparison above and must not be dereferenced.
            if (!row[c]) continue;
            // In "a\r\nb" the LF is at 2 and the byte before it is CR. An LF at 0 has no byte
            // before it, which the test for i > 0 catches.
            for (size_t i = row[c]->find('\n'); i != std::string::npos; i = row[c]->find('\n', i + 1))
                EXPECT_TRUE(i > 0 && (*row[c])[i - 1] == '\r')
                    << "CDLAYOUT " << *row[code] << " bare LF at " << i;
        }
    }
    // Eight of the first GLAYOUTS block and the inline upsert's LAYOUT_SQL.
    EXPECT_EQ(multiLineRows.size(), 9u) << "rows with multi-line texts";

    // A second click runs the whole script again and changes nothing.
    const std::string before = Snapshot();
    // The counting handler is still in place and would otherwise go on to 9164.
    events = 0;
    form->Button1->Click();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().Text;
    EXPECT_EQ(events, 4582);
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});
    const std::string after = Snapshot();
    // The hashes give a short message on failure; the full comparison after them is what proves
    // equality.
    EXPECT_EQ(Fnv1a(after), Fnv1a(before));
    EXPECT_TRUE(after == before) << "the tables differ after the second click (" << before.size() << " and "
                                 << after.size() << " bytes)";

    // Closing the window is what deletes the blob file, which was still there after the first
    // click.
    form->Close();
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
}

// A CHECK constraint added to the schema rejects one upsert in the middle of the third block, so
// the run stops with part of that block done but not committed.
TEST_F(FullSeedTest, AConstraintBrokenInTheThirdFilterBlockKeepsTheBlocksBeforeIt)
{
    // The blocks of GLAYOUTS_FILTROS upserts, each ended by a commit.
    std::vector<std::vector<const SeedStatement*>> blocks(1);
    for (const SeedStatement& s : statements) {
        // A commit closes a block only if it holds upserts, so commits that belong to other tables
        // open none. After the final block an empty one may remain.
        if (s.kind == SeedStatement::Kind::Commit && !blocks.back().empty()) blocks.emplace_back();
        if (s.kind == SeedStatement::Kind::Upsert && s.table == "GLAYOUTS_FILTROS")
            blocks.back().push_back(&s);
    }
    ASSERT_GE(blocks.size(), 3u);
    const std::vector<const SeedStatement*>& third = blocks[2];
    // The exact size also rules out that the third entry is just the empty one left at the end.
    ASSERT_EQ(third.size(), 500u);
    // With 500 upserts this is index 250, so 250 of the block have run before it fails.
    const SeedStatement& failing = *third[third.size() / 2];
    // Statement numbers start at 1 and indexes at 0: if the block began at number 1001, the commit
    // would be number 1000 at index 999.
    const int lastCommit = third.front()->number - 1;
    ASSERT_EQ(statements[lastCommit - 1].kind, SeedStatement::Kind::Commit);
    const std::string layout = failing.values[0].text, filter = failing.values[1].text;
    // The first two values go into the constraint as CDLAYOUT and FIL_CODIGO, so the column order
    // is confirmed before they are used.
    ASSERT_EQ(failing.columns[0], "CDLAYOUT");
    ASSERT_EQ(failing.columns[1], "FIL_CODIGO");

    // The condition is false only when both values match, so every other row still gets in.
    CreateDatabase(ReadText(TRIAL_SCHEMA_FILE) +
                   "\nALTER TABLE GLAYOUTS_FILTROS ADD CONSTRAINT CK_SEED_TRAP CHECK (NOT (CDLAYOUT = " +
                   layout + " AND FIL_CODIGO = " + filter + "));\n");
    CreateFormWithProgramResources();
    UseDatabase(*database);
    CountEvents();
    WatchErrors();
    std::vector<std::string> logBehindTheBox;
    // The log is copied while the box is up, because by the end of the click it holds only the
    // closing line.
    boxes.onShow = [&](const TMessageBoxRequest&) { logBehindTheBox = form->Memo1->Lines().Lines(); };
    form->Button1->Click();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string& text = boxes.boxes[0].Text;
    EXPECT_EQ(text.rfind("Form1.SqlScripter1:", 0), 0u) << text;
    EXPECT_NE(text.find("CK_SEED_TRAP"), std::string::npos) << text;
    EXPECT_EQ(boxes.boxes[0].Icon, TMsgIcon::None);
    // One error brings one event and one box, both with the same text.
    EXPECT_EQ(errorMessages, std::vector<std::string>{text});
    // The pair is doRollBack and then Stop, so the window's handler has asked for both.
    EXPECT_EQ(answersLeft, (std::vector<std::pair<bool, bool>>{{true, true}}));
    // The event comes before a statement runs, so the failing one is counted and the total equals
    // its number.
    EXPECT_EQ(events, failing.number) << "no statement after the failed one";
    std::vector<std::string> failedLast = Lines(failing.text);
    // The log ends with the failed statement's lines and one empty line after them.
    failedLast.emplace_back();
    // Without enough lines, the iterator arithmetic below would run past the start of the vector.
    ASSERT_GE(logBehindTheBox.size(), failedLast.size());
    EXPECT_EQ(std::vector<std::string>(logBehindTheBox.end() - static_cast<long>(failedLast.size()),
                                       logBehindTheBox.end()),
              failedLast);
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});

    // 1000 filter rows are the first two blocks; the 250 upserts of the third that had succeeded
    // are gone. The other four tables were committed before and are complete.
    EXPECT_EQ(database->Isql("select count(*) from GFILTRO_RELATORIO; select count(*) from GMENU;"
                             "select count(*) from GLAYOUTS; select count(*) from GLAYOUTS_DEFAULT;"
                             "select count(*) from GLAYOUTS_FILTROS;"),
              "58 698 376 403 1000");
    EXPECT_EQ(database->Isql(
                  "select count(*) from GLAYOUTS_FILTROS where CDLAYOUT = " + third.front()->values[0].text +
                  " and FIL_CODIGO = " + third.front()->values[1].text + ";"),
              "0")
        << "the failing block's first row was rolled back";
    // Row 386 still holds its archive document: the inline upsert never ran.
    ExpectTables(ExpectedTables(statements, lastCommit));
}
} // namespace
