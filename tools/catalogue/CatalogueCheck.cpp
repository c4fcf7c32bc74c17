// The catalogue check. It scans the script with its own small scanner for the
// three statement forms the seed script uses, so that it stays independent of
// the project's parser and can be held against it.
#include "CatalogueCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace {

// Holds one seed script and its document archive against fixed figures and rules, and returns a
// list of messages, empty when nothing differs. CheckCatalogue builds one Checker and calls Run,
// which cuts the script into lines, joins them with LF, scans that text into literals and
// statements, parses the upserts into values, and then tests order, shape, columns, cross
// references and texts. The blob references among the values are finally followed into the
// archive, whose documents are tested as XML. Later steps read what earlier steps stored in the
// members, so the order in Run matters.
constexpr int kLines = 13947;
constexpr int kStatements = 4582;
// Tied to kLastRef below: that reference begins at 0x00920AF6 and is 0x00002B81 bytes long, so it
// ends at 0x00923677, which is 9582199. Changing one without the other makes CheckReferences and
// CheckArchive contradict each other.
constexpr size_t kArchiveSize = 9582199;
// The same 370 stands as a plain number in CheckTables, and the pairs of totals in CheckArchive
// add up to it (119 + 251, 364 + 6, 120 + 250), so a change here has to be carried there.
constexpr int kDocuments = 370;
constexpr size_t kSmallestDoc = 7489;
constexpr size_t kLargestDoc = 141862;
constexpr int kLongestLine = 1024;
constexpr std::string_view kCommit = "COMMIT WORK;";
constexpr std::string_view kBlobFile = "SET BLOBFILE 'C:\\rel_inicial.lob';";
constexpr std::string_view kFirstRef = ":h00000000_00002726";
constexpr std::string_view kLastRef = ":h00920AF6_00002B81";
constexpr int kEmptyLines[] = {175,  177,  2273, 2275,  2277,  3551,  3553,
                               4763, 4765, 4766, 13869, 13871, 13872, 13946};

// The arguments go straight through C varargs, so a std::string must be passed as c_str() and a
// std::string_view either with "%.*s" or as a temporary string. A result longer than 511
// characters is cut off, not overrun.
std::string Format(const char* fmt, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Pads to at least eight digits, the width used in the blob references, so that a message can be
// compared with the script by eye: 10022 becomes 0x00002726.
std::string Hex(uint64_t v)
{
    return Format("0x%08llX", static_cast<unsigned long long>(v));
}

// The expected layout of one table's upsert. The two indents put the opening parentheses of the
// three lines under each other: for GMENU the first stands after 22 + 5 + 1 = 28 characters, the
// second after 21 spaces and "VALUES ", the third after 19 spaces and "MATCHING ", again 28. The
// order of the columns is part of the contract, because CheckTables addresses values by position.
struct Table {
    std::string_view name;
    int valuesIndent;
    int matchingIndent;
    std::vector<std::string_view> columns;
    std::vector<std::string_view> keys;
};

const std::vector<Table>& Tables()
{
    // Built once and never changed, so the pointers that FindTable hands out, and that
    // Statement::table keeps, stay valid for the rest of the program.
    static const std::vector<Table> tables = {
        {"GFILTRO_RELATORIO",
         33,
         31,
         {"FIL_CODIGO", "FIL_DESCRICAO", "FIL_ORDEM", "USUARIO", "DATAMOD", "DATACADASTRO"},
         {"FIL_CODIGO"}},
        {"GMENU",
         21,
         19,
         {"SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU", "TAG_PAI_MENU", "SEQUENCIA", "DESC_MENU", "DESC_FORM",
          "TIPOFORM", "LINK", "TIPO_QUEBRA", "TAG_REL", "ESTADO", "SHOWMODAL", "EXIGE_PSSWD",
          "OCULTAR_TREEVIEW", "WINEXEC", "USUARIO", "DATAMOD", "DATACADASTRO"},
         {"SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU"}},
        {"GLAYOUTS",
         24,
         22,
         {"CDLAYOUT", "CDGRUPO", "LAYOUT_DESCRICAO", "LAYOUT_RELATORIO", "LAYOUT_SQL", "LAYOUT_PARAMETRO",
          "LAYOUT_PADRAO", "USUARIO", "DATAMOD", "DATACADASTRO"},
         {"CDLAYOUT"}},
        {"GLAYOUTS_DEFAULT",
         32,
         30,
         {"CDLAYOUT", "SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU", "LAYOUT_PADRAO", "USUARIO", "DATAMOD",
          "DATACADASTRO"},
         {"CDLAYOUT", "SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU"}},
        {"GLAYOUTS_FILTROS",
         32,
         30,
         {"CDLAYOUT", "FIL_CODIGO", "USUARIO", "DATAMOD", "DATACADASTRO"},
         {"CDLAYOUT", "FIL_CODIGO"}},
    };
    return tables;
}

// The comparison is exact, including case. Null means an unknown table; ParseUpsert reports that,
// and the code that later reads Statement::table tests for it.
const Table* FindTable(std::string_view name)
{
    for (const Table& t : Tables())
        if (t.name == name) return &t;
    return nullptr;
}

std::string Join(const std::vector<std::string_view>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ", ";
        out += parts[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// Text helpers

bool IsHexUpper(char c)
{
    // Lower-case digits are refused on purpose of form: a blob reference written with "a" to "f"
    // does not count as one.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Windows-1252 letters with accents, and the sign º: what the host's texts use.
bool IsAccentedLetter(unsigned char b)
{
    if (b < 0xBA || b > 0xFC) return false;
    // 0xBB to 0xBF are signs rather than letters, and 0xD7 and 0xF7 are the multiplication and
    // division signs that sit in the middle of the letters.
    return b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// Decodes the whole text rather than testing bit patterns alone, since some byte sequences have
// the right pattern and are still invalid. ASCII bytes pass at once, an empty text is valid, and
// the first bad sequence ends the test.
bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (b < 0x80) {
            ++i;
            // The lead bytes left out below cannot begin valid UTF-8: 0x80 to 0xBF are
            // continuation bytes, 0xC0 and 0xC1 could only begin an overlong form, and 0xF5 and
            // above would lie beyond U+10FFFF.
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and this test must come before the
        // loop reads ahead. With size 3, i = 1 and extra = 2 the last byte would be at index 3, so
        // the text is refused.
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above U+10FFFF. E0 80 80, for example, has
        // the right bit pattern but decodes to 0, below the 0x800 that three bytes are for.
        // Two-byte forms need no test here, because a lead byte of 0xC2 or more already gives at
        // least 0x80.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

size_t Count(std::string_view s, char c)
{
    return static_cast<size_t>(std::count(s.begin(), s.end(), c));
}

// ":name" occurrences: what a statement object would take for a parameter.
std::vector<std::string> ColonNames(std::string_view s)
{
    std::vector<std::string> names;
    // The character after the colon must be a letter or an underscore, so a time such as 10:30
    // gives no name, while ":ini1" gives "ini1". Digits may follow later in the name, and a byte
    // above 127 ends it. The names are returned without the colon and are never empty.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == ':' && IsNameStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && (IsNameStart(s[j]) || (s[j] >= '0' && s[j] <= '9')))
                ++j;
            names.emplace_back(s.substr(i + 1, j - i - 1));
        }
    return names;
}

// ---------------------------------------------------------------------------
// The script, as lines and as one text with LF between lines.

struct Literal {
    size_t begin = 0; // the opening quote, in the joined text
    size_t end = 0;   // just after the closing quote
    std::string value;
    int doubled = 0; // '' pairs
    int lines = 1;
};

// The one quoting rule of the script: a quote ends the literal unless another
// follows it, and a line break inside belongs to the value as CR LF.
std::optional<Literal> ScanLiteral(std::string_view text, size_t pos)
{
    // The character at pos must be the opening quote. For 'it''s' the value becomes it's, doubled
    // is 1 and end is pos + 7; for '' followed by a comma the value is empty. When the text runs
    // out first there is no result, and the caller reports the literal.
    Literal lit;
    lit.begin = pos;
    size_t i = pos + 1;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\'') {
            // The look ahead decides between a quote inside the value and the end of the literal.
            // Both characters must be skipped together, or the second would be taken for the
            // closing quote.
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                lit.value += '\'';
                ++lit.doubled;
                i += 2;
                continue;
            }
            lit.end = i + 1;
            return lit;
        }
        if (c == '\n') {
            // The joined text has LF alone, because SplitLines takes the CR off; putting both back
            // gives the value as the script file holds it.
            lit.value += "\r\n";
            ++lit.lines;
        } else {
            lit.value += c;
        }
        ++i;
    }
    return std::nullopt;
}

// One value of a VALUES list. The field number serves two kinds, so kind has to be tested before
// it is read as an integer or as an offset. It stays 0 for NULL and for texts.
struct Value {
    enum Kind { Integer, Null, Text, Blob } kind = Null;
    uint64_t number = 0; // integer value, or blob offset
    uint64_t length = 0; // blob length
    std::string raw;     // as written
    int literal = -1;    // index into the literals, for text
};

// One statement up to and including its semicolon. The number no counts from 1, so the statement
// is found at index no - 1 of statements_. The form stays Other when Classify does not know the
// text, and table stays null unless an upsert names a known table.
struct Statement {
    int no = 0;
    int firstLine = 0; // 1-based
    int lastLine = 0;
    size_t begin = 0, end = 0; // in the joined text, end just after ";"
    enum Form { Upsert, Commit, BlobFile, Other } form = Other;
    const Table* table = nullptr;
    std::vector<Value> values;
};

// A blob reference together with the number of the statement that holds it, so that a fault found
// in the archive can be reported at its place in the script.
struct Ref {
    int statement;
    uint64_t offset, length;
    std::string raw;
};

// Made for a single run: the members are filled step by step and not cleared, and Run gives the
// messages away. It keeps views of script and archive and not copies, so the buffers of the caller
// must outlive it.
class Checker {
public:
    Checker(std::string_view script, std::string_view archive) : script_(script), archive_(archive) {}

    std::vector<std::string> Run()
    {
        // The steps depend on each other. Scan needs the joined text and line starts from
        // SplitLines, CheckLiterals needs the LAYOUT_SQL literals noted by CheckTables, and
        // CheckArchive needs the references gathered by CheckReferences. An empty script skips the
        // inner steps, yet the reference count and the archive size are still reported.
        if (SplitLines()) {
            CheckLines();
            Scan();
            CheckOrder();
            CheckStatementShapes();
            CheckTables();
            CheckLiterals();
            CheckInlineDocument();
        }
        CheckReferences();
        CheckArchive();
        return std::move(messages_);
    }

private:
    // A failed check is only noted and the run goes on, so one call reports as many differences as
    // it can. One slip in the script may therefore bring several messages, such as a wrong row and
    // a wrong total.
    void Fail(std::string msg) { messages_.push_back(std::move(msg)); }

    int LineOf(size_t offset) const
    {
        auto it = std::upper_bound(lineStart_.begin(), lineStart_.end(), offset);
        return static_cast<int>(it - lineStart_.begin()); // 1-based
    }
    int ColumnOf(size_t offset) const
    {
        // Counts bytes of the joined text, from 1. Within a line these are the same as the columns
        // of the script, since just the CR at the line's end has been dropped.
        return static_cast<int>(offset - lineStart_[LineOf(offset) - 1]) + 1;
    }

    // -- lines ---------------------------------------------------------------

    bool SplitLines()
    {
        size_t pos = 0;
        while (pos < script_.size()) {
            size_t lf = script_.find('\n', pos);
            // The last line is kept even without its break, so the text after it is still scanned;
            // the message alone records the difference.
            if (lf == std::string_view::npos) {
                Fail(Format("line %d has no line break at the end of the script", int(lines_.size()) + 1));
                lines_.push_back(script_.substr(pos));
                break;
            }
            // The first condition keeps lf - 1 from reaching back before the current line, or
            // before the script when its first byte is LF. A CR elsewhere in a line stays in it,
            // and CheckLines then reports it as a control character.
            if (lf == pos || script_[lf - 1] != '\r') {
                Fail(Format("line %d ends in LF without CR", int(lines_.size()) + 1));
                lines_.push_back(script_.substr(pos, lf - pos));
            } else {
                lines_.push_back(script_.substr(pos, lf - 1 - pos));
            }
            pos = lf + 1;
        }
        if (int(lines_.size()) != kLines)
            Fail(Format("the script has %d lines, expected %d", int(lines_.size()), kLines));
        // The text is rebuilt from the lines so that each of them ends in exactly one LF, whatever
        // the script had. Offsets from here on refer to this text and not to the script, which is
        // longer by the CRs. The lines themselves remain views into the script.
        for (auto line : lines_) {
            lineStart_.push_back(text_.size());
            text_.append(line);
            text_ += '\n';
        }
        return !lines_.empty();
    }

    void CheckLines()
    {
        std::set<int> empty(std::begin(kEmptyLines), std::end(kEmptyLines));
        size_t longest = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            int n = int(i) + 1;
            auto line = lines_[i];
            if (empty.count(n) && !line.empty()) Fail(Format("line %d should be empty", n));
            if (!empty.count(n) && line.empty()) Fail(Format("line %d should not be empty", n));
            longest = std::max(longest, line.size());
            for (size_t c = 0; c < line.size(); ++c) {
                auto b = static_cast<unsigned char>(line[c]);
                // A tab counts as a control character too. Bytes above 127 pass here, because
                // whether they are allowed depends on the literal around them, which Scan and
                // CheckLiterals know. The loop stops at the first hit, so a line gives one such
                // message at most.
                if (b < 0x20 || b == 0x7F) {
                    Fail(Format("line %d column %d holds control character 0x%02X", n, int(c) + 1, b));
                    break;
                }
            }
        }
        if (longest != size_t(kLongestLine))
            Fail(Format("the longest line has %d characters, expected %d", int(longest), kLongestLine));
    }

    // -- scanning ------------------------------------------------------------

    void Scan()
    {
        // One pass over the joined text cuts it into literals and statements. Literals are skipped
        // as a whole, so a semicolon, colon or "--" inside one has no effect on the cutting. The
        // variable open tells whether cur holds a statement that has begun but not ended.
        std::string_view t = text_;
        size_t i = 0;
        Statement cur;
        bool open = false;
        while (i < t.size()) {
            char c = t[i];
            auto b = static_cast<unsigned char>(c);
            if (c == '\'') {
                auto lit = ScanLiteral(t, i);
                if (!lit) {
                    Fail(Format("line %d: the string literal that starts here has no end", LineOf(i)));
                    // Without a closing quote nothing after this point can be told apart as text
                    // or code, so scanning stops. The statement total below is then likely to
                    // differ as well.
                    break;
                }
                if (!open) open = StartStatement(cur, i);
                // The index is taken before the literal is appended, so it is the place the
                // literal is about to get. ParseUpsert and InsideLiteral look literals up by this
                // offset.
                literalAt_[lit->begin] = int(literals_.size());
                i = lit->end;
                literals_.push_back(std::move(*lit));
                continue;
            }
            if (c == '\n' || c == ' ') {
                ++i;
                continue;
            }
            // The tests from here to the colon report and do not skip: the character still belongs
            // to the statement, which keeps the statement numbers right for the messages that
            // follow.
            if (b > 127)
                Fail(Format("line %d column %d holds byte 0x%02X outside a string literal", LineOf(i),
                            ColumnOf(i), b));
            if (c == '"')
                Fail(Format("line %d column %d: double quote outside a string literal", LineOf(i),
                            ColumnOf(i)));
            if (c == '?')
                Fail(Format("line %d column %d: \"?\" outside a string literal", LineOf(i), ColumnOf(i)));
            if ((c == '-' && i + 1 < t.size() && t[i + 1] == '-') ||
                (c == '/' && i + 1 < t.size() && t[i + 1] == '*'))
                Fail(Format("line %d column %d: a comment", LineOf(i), ColumnOf(i)));
            // Just the colon is tested. The other 18 characters of a blob reference are letters,
            // digits and an underscore, which pass through the loop one by one without further
            // notice.
            if (c == ':' && !IsBlobRefAt(t, i))
                Fail(Format("line %d column %d: \":\" outside a string literal that is no blob reference",
                            LineOf(i), ColumnOf(i)));
            if (!open) open = StartStatement(cur, i);
            if (c == ';') {
                cur.end = i + 1;
                cur.lastLine = LineOf(i);
                // The terminator has to end its line. That also rules out two statements on one
                // line and a trailing space after the semicolon.
                if (i + 1 < t.size() && t[i + 1] != '\n')
                    Fail(Format("statement %d: \";\" is not the last character of line %d", cur.no,
                                cur.lastLine));
                // After the move cur has no defined content, and StartStatement resets it before
                // it is used again.
                statements_.push_back(std::move(cur));
                open = false;
            }
            ++i;
        }
        if (open) Fail(Format("statement %d, from line %d, has no terminator", cur.no, cur.firstLine));
        if (int(statements_.size()) != kStatements)
            Fail(Format("the script has %d statements, expected %d", int(statements_.size()), kStatements));
        // Runs after the scan, when literals_ is complete and no longer grows. Statements that had
        // no terminator were not stored and are therefore not classified.
        for (Statement& s : statements_)
            Classify(s);
    }

    static bool IsBlobRefAt(std::string_view t, size_t i)
    {
        // Tests the 18 characters after position i: the letter h, eight digits at 2 to 9, an
        // underscore at 10 and eight digits at 11 to 18, as in :h00920AF6_00002B81. The length
        // test comes first, so a colon near the end of the text is refused before anything is read
        // past it.
        if (i + 19 > t.size() || t[i + 1] != 'h' || t[i + 10] != '_') return false;
        for (size_t k = 2; k < 19; ++k)
            if (k != 10 && !IsHexUpper(t[i + k])) return false;
        return true;
    }

    // Begins a statement at its first character that is neither blank nor line break. The number
    // comes from the statements stored so far, so the previous one must be stored before this is
    // called. The result is true so that the caller can set its flag in the same step.
    bool StartStatement(Statement& cur, size_t at)
    {
        cur = Statement{};
        cur.no = int(statements_.size()) + 1;
        cur.begin = at;
        cur.firstLine = LineOf(at);
        if (ColumnOf(at) != 1)
            Fail(Format("statement %d does not begin in column 1 of line %d", cur.no, cur.firstLine));
        return true;
    }

    std::string_view TextOf(const Statement& s) const
    {
        // The view points into text_, which does not change after SplitLines. It ends with the
        // semicolon, so the comparisons in Classify need no line break.
        return std::string_view(text_).substr(s.begin, s.end - s.begin);
    }

    // COMMIT and SET BLOBFILE must match to the last character, so other spacing or case makes the
    // statement one of no known form. An upsert is recognised by its beginning alone and keeps
    // that form even when ParseUpsert finds faults in the rest.
    void Classify(Statement& s)
    {
        std::string_view t = TextOf(s);
        if (t == kCommit) {
            s.form = Statement::Commit;
        } else if (t == kBlobFile) {
            s.form = Statement::BlobFile;
        } else if (t.starts_with("UPDATE OR INSERT INTO ")) {
            s.form = Statement::Upsert;
            ParseUpsert(s, t);
        } else {
            Fail(Format("statement %d (line %d) is none of the three forms", s.no, s.firstLine));
        }
    }

    // Takes the statement apart by its fixed layout: column list, VALUES line, MATCHING line.
    // After a fault that makes the rest unreadable it returns with the values found so far; RowsOf
    // leaves out a row with too few values, so the column checks do not read beyond them.
    void ParseUpsert(Statement& s, std::string_view t)
    {
        size_t nl = t.find('\n');
        std::string_view head = t.substr(0, nl);
        // 22 is the length of "UPDATE OR INSERT INTO ", which Classify has already found at the
        // start. The table name runs from there to the next space.
        std::string_view rest = head.substr(22);
        std::string_view name = rest.substr(0, rest.find(' '));
        s.table = FindTable(name);
        if (!s.table) {
            Fail(Format("statement %d: unknown table %.*s", s.no, int(name.size()), name.data()));
            return;
        }
        const Table& tb = *s.table;
        std::string want = "UPDATE OR INSERT INTO " + std::string(tb.name) + " (" + Join(tb.columns) + ")";
        // A wrong column list is reported but does not stop the parsing, since the values can
        // still be read and checked by position.
        if (head != want)
            Fail(Format("statement %d: the first line should be the column list of %s", s.no,
                        std::string(tb.name).c_str()));
        if (nl == std::string_view::npos) {
            Fail(Format("statement %d should span at least three lines", s.no));
            return;
        }
        std::string valuesHead = std::string(tb.valuesIndent, ' ') + "VALUES (";
        size_t p = nl + 1;
        if (t.substr(p, valuesHead.size()) != valuesHead) {
            Fail(Format("statement %d: line %d should begin with %d spaces and \"VALUES (\"", s.no,
                        s.firstLine + 1, tb.valuesIndent));
            return;
        }
        p += valuesHead.size();
        // Here p counts from the start of the statement, while literalAt_, the literals and LineOf
        // use offsets in the whole text. Adding or taking off base converts between the two.
        const size_t base = s.begin;
        for (;;) {
            Value v;
            size_t start = p;
            if (p < t.size() && t[p] == '\'') {
                auto it = literalAt_.find(base + p);
                if (it == literalAt_.end()) break;
                v.kind = Value::Text;
                v.literal = it->second;
                // Jumps to the end that Scan found, so commas, parentheses and doubled quotes in
                // the text are not looked at a second time.
                p = literals_[size_t(it->second)].end - base;
            } else if (t.substr(p, 4) == "NULL") {
                v.kind = Value::Null;
                p += 4;
            } else if (p < t.size() && t[p] >= '0' && t[p] <= '9') {
                v.kind = Value::Integer;
                // The limit keeps the number from overflowing 64 bits: reading stops once it has
                // reached 1000000000000, at 13 digits. A digit left over is then neither a comma
                // nor a parenthesis, so the value is reported below.
                while (p < t.size() && t[p] >= '0' && t[p] <= '9' && v.number < 1000000000000ULL)
                    v.number = v.number * 10 + uint64_t(t[p++] - '0');
            } else if (IsBlobRefAt(t, p)) {
                v.kind = Value::Blob;
                // Two groups of eight hexadecimal digits. :h00000000_00002726 gives offset 0 and
                // length 10022. IsBlobRefAt has tested the digits, so the conversion cannot throw.
                v.number = std::stoull(std::string(t.substr(p + 2, 8)), nullptr, 16);
                v.length = std::stoull(std::string(t.substr(p + 11, 8)), nullptr, 16);
                p += 19;
            } else {
                Fail(Format("statement %d: line %d column %d holds no value of a known form", s.no,
                            LineOf(base + p), ColumnOf(base + p)));
                return;
            }
            v.raw = std::string(t.substr(start, p - start));
            s.values.push_back(std::move(v));
            if (t.substr(p, 2) == ", ") {
                p += 2;
                continue;
            }
            // The parenthesis must be followed by the line break, which is skipped too, so p now
            // stands at the start of the MATCHING line.
            if (t.substr(p, 2) == ")\n") {
                p += 2;
                break;
            }
            Fail(Format("statement %d: line %d column %d should hold \", \" or the \")\" that ends the line",
                        s.no, LineOf(base + p), ColumnOf(base + p)));
            return;
        }
        std::string matching = std::string(tb.matchingIndent, ' ') + "MATCHING (" + Join(tb.keys) + ");";
        // Compares all that is left of the statement, so both a wrong key list and extra text
        // before the semicolon are found.
        if (t.substr(p) != matching)
            Fail(Format("statement %d: its last line should be %d spaces and \"MATCHING (%s);\"", s.no,
                        tb.matchingIndent, Join(tb.keys).c_str()));
        if (s.values.size() != tb.columns.size())
            Fail(Format("statement %d has %d values for %d columns", s.no, int(s.values.size()),
                        int(tb.columns.size())));
    }

    // -- order ---------------------------------------------------------------

    void CheckOrder()
    {
        // A run of consecutive statements of one form. All four numbers count from 1 and include
        // the last one.
        struct Block {
            int first, last, firstLine, lastLine;
            Statement::Form form;
            std::string_view table;
        };
        using F = Statement::Form;
        // The blocks follow each other without gap or overlap from 1 to 4582, so each expected
        // statement is tested once. Where all upserts have three lines the figures can be
        // recomputed: statements 60 to 559 are 500, so 1,500 lines, from 178 to 1677. The sizes
        // also give the row counts in CheckTables, such as 500 + 198 = 698 for GMENU.
        const Block blocks[] = {
            {1, 58, 1, 174, F::Upsert, "GFILTRO_RELATORIO"},
            {59, 59, 176, 176, F::Commit, ""},
            {60, 559, 178, 1677, F::Upsert, "GMENU"},
            {560, 560, 1678, 1678, F::Commit, ""},
            {561, 758, 1679, 2272, F::Upsert, "GMENU"},
            {759, 759, 2274, 2274, F::Commit, ""},
            {760, 760, 2276, 2276, F::BlobFile, ""},
            {761, 1136, 2278, 3550, F::Upsert, "GLAYOUTS"},
            {1137, 1137, 3552, 3552, F::Commit, ""},
            {1138, 1540, 3554, 4762, F::Upsert, "GLAYOUTS_DEFAULT"},
            {1541, 1541, 4764, 4764, F::Commit, ""},
            {1542, 2041, 4767, 6266, F::Upsert, "GLAYOUTS_FILTROS"},
            {2042, 2042, 6267, 6267, F::Commit, ""},
            {2043, 2542, 6268, 7767, F::Upsert, "GLAYOUTS_FILTROS"},
            {2543, 2543, 7768, 7768, F::Commit, ""},
            {2544, 3043, 7769, 9268, F::Upsert, "GLAYOUTS_FILTROS"},
            {3044, 3044, 9269, 9269, F::Commit, ""},
            {3045, 3544, 9270, 10769, F::Upsert, "GLAYOUTS_FILTROS"},
            {3545, 3545, 10770, 10770, F::Commit, ""},
            {3546, 4045, 10771, 12270, F::Upsert, "GLAYOUTS_FILTROS"},
            {4046, 4046, 12271, 12271, F::Commit, ""},
            {4047, 4546, 12272, 13771, F::Upsert, "GLAYOUTS_FILTROS"},
            {4547, 4547, 13772, 13772, F::Commit, ""},
            {4548, 4579, 13773, 13868, F::Upsert, "GLAYOUTS_FILTROS"},
            {4580, 4580, 13870, 13870, F::Commit, ""},
            {4581, 4581, 13873, 13945, F::Upsert, "GLAYOUTS"},
            {4582, 4582, 13947, 13947, F::Commit, ""},
        };
        for (const Block& b : blocks) {
            // The second bound lets a script with too few statements pass through without reading
            // beyond the end; Scan has already reported the total.
            for (int n = b.first; n <= b.last && n <= int(statements_.size()); ++n) {
                const Statement& s = statements_[size_t(n - 1)];
                bool ok = s.form == b.form && (b.form != F::Upsert || (s.table && s.table->name == b.table));
                if (!ok) {
                    if (b.form == F::Commit)
                        Fail(Format("statement %d should be COMMIT WORK;", n));
                    else if (b.form == F::BlobFile)
                        Fail(Format("statement %d should be %s", n, std::string(kBlobFile).c_str()));
                    else
                        Fail(Format("statement %d should be an upsert into %s", n,
                                    std::string(b.table).c_str()));
                }
            }
            // Line numbers are compared at the two ends of a block and not for its inner
            // statements, so a shifted script gives at most two such messages per block.
            if (b.first <= int(statements_.size()) &&
                statements_[size_t(b.first - 1)].firstLine != b.firstLine)
                Fail(Format("statement %d should start at line %d but starts at line %d", b.first,
                            b.firstLine, statements_[size_t(b.first - 1)].firstLine));
            if (b.last <= int(statements_.size()) && statements_[size_t(b.last - 1)].lastLine != b.lastLine)
                Fail(Format("statement %d should end at line %d but ends at line %d", b.last, b.lastLine,
                            statements_[size_t(b.last - 1)].lastLine));
        }
    }

    void CheckStatementShapes()
    {
        // Collects the lengths that differ from three lines in the block 761 to 1136, where a
        // LAYOUT_SQL may span lines. Outside it, such a length is a fault, except for statement
        // 4581.
        std::vector<int> multi;
        int longest = 0, longestNo = 0, longestCount = 0;
        for (const Statement& s : statements_) {
            int lines = s.lastLine - s.firstLine + 1;
            if (lines > longest) {
                longest = lines;
                longestNo = s.no;
                longestCount = 1;
            } else if (lines == longest) {
                ++longestCount;
            }
            if (s.form != Statement::Upsert) continue;
            bool layout = s.table && s.table->name == "GLAYOUTS";
            if (layout && s.no >= 761 && s.no <= 1136 && lines != 3)
                multi.push_back(lines);
            else if (s.no == 4581) {
                if (lines != 73) Fail(Format("statement 4581 has %d lines, expected 73", lines));
            } else if (lines != 3) {
                Fail(Format("statement %d has %d lines, expected 3", s.no, lines));
            }
        }
        std::sort(multi.begin(), multi.end());
        // Sorted lengths are compared, so it does not matter which statement has which length.
        // They agree with the block in CheckOrder: the eight lengths add up to 169, which is 145
        // more than eight times three, and 376 statements of three lines plus 145 are the 1,273
        // lines from 2278 to 3550.
        if (multi != std::vector<int>{8, 10, 11, 12, 12, 19, 29, 68})
            Fail("the multi-line GLAYOUTS upserts of statements 761 to 1136 should have 8, 10, 11, 12, 12, "
                 "19, 29 "
                 "and 68 lines");
        // The count makes sure that no second statement is as long; longestNo alone would name the
        // first of several.
        if (longest != 73 || longestNo != 4581 || longestCount != 1)
            Fail(Format(
                "the longest statement should be statement 4581 with 73 lines, not statement %d with %d",
                longestNo, longest));
    }

    // -- columns -------------------------------------------------------------

    struct Row {
        // Points into statements_, which no longer changes once Scan is done. The index operator
        // does not test its range and relies on RowsOf, which returns complete rows.
        const Statement* s;
        const Value& operator[](size_t i) const { return s->values[i]; }
    };

    // Returns the rows in script order, which CheckTables needs for the two writes of one key.
    // Rows with a wrong number of values are dropped here and show up again as a difference in the
    // row count.
    std::vector<Row> RowsOf(std::string_view table) const
    {
        std::vector<Row> rows;
        for (const Statement& s : statements_)
            if (s.form == Statement::Upsert && s.table && s.table->name == table &&
                s.values.size() == s.table->columns.size())
                rows.push_back({&s});
        return rows;
    }

    void ColumnFail(const Row& r, size_t col, const char* what)
    {
        Fail(Format("statement %d: %s.%s should be %s, not %s", r.s->no,
                    std::string(r.s->table->name).c_str(), std::string(r.s->table->columns[col]).c_str(),
                    what, Short(r[col].raw).c_str()));
    }

    // Shortens a value for messages, since a literal can be a whole document.
    static std::string Short(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }

    const Literal* Lit(const Value& v) const
    {
        // Null for anything but a text, so callers can test kind and content in one condition.
        return v.kind == Value::Text ? &literals_[size_t(v.literal)] : nullptr;
    }

    bool Int(const Row& r, size_t col, uint64_t lo, uint64_t hi)
    {
        const Value& v = r[col];
        // The comparison with the written form refuses leading zeros: 007 has the number 7, but
        // its raw text is not "7". A failure is reported here, so the callers use the result just
        // to decide whether the number may serve as a key.
        if (v.kind == Value::Integer && v.number >= lo && v.number <= hi && v.raw == std::to_string(v.number))
            return true;
        ColumnFail(
            r, col,
            Format("an integer from %llu to %llu", (unsigned long long)lo, (unsigned long long)hi).c_str());
        return false;
    }
    bool IntOrNull(const Row& r, size_t col, uint64_t lo, uint64_t hi)
    {
        // NULL is tested first, because Int would report it.
        return r[col].kind == Value::Null || Int(r, col, lo, hi);
    }
    // Single-line text of at most `limit` characters (one byte each here).
    bool Text(const Row& r, size_t col, size_t limit, bool nullOk = false)
    {
        const Value& v = r[col];
        if (nullOk && v.kind == Value::Null) return true;
        const Literal* l = Lit(v);
        // An empty text is refused even within the limit. The length is that of the value, where a
        // doubled quote counts as one character.
        if (l && l->lines == 1 && !l->value.empty() && l->value.size() <= limit) return true;
        ColumnFail(
            r, col,
            Format("a one-line text of up to %d characters%s", int(limit), nullOk ? " or NULL" : "").c_str());
        return false;
    }
    void Date(const Row& r, size_t col)
    {
        const Literal* l = Lit(r[col]);
        bool ok = l && l->value.size() == 10 && l->value[4] == '-' && l->value[7] == '-';
        // The digits are tested before the conversions below, which would throw on other text. The
        // length test above makes the fixed positions readable.
        if (ok)
            for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
                ok = ok && l->value[i] >= '0' && l->value[i] <= '9';
        if (ok) {
            int m = std::stoi(l->value.substr(5, 2)), d = std::stoi(l->value.substr(8, 2));
            int y = std::stoi(l->value.substr(0, 4));
            static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            // The table allows 29 days for February, and the last condition takes the day back in
            // other years: 2012-02-29 passes, 2013-02-29 does not. Division by 4 is enough,
            // because the range below holds no century year.
            ok = m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] && !(m == 2 && d == 29 && y % 4 != 0);
            // With the year first and fixed widths, comparing the texts gives the order of the
            // dates.
            ok = ok && l->value >= "2010-03-16" && l->value <= "2015-11-30";
        }
        if (!ok) ColumnFail(r, col, "a date from 2010-03-16 to 2015-11-30");
    }
    void Common(const Row& r)
    {
        // Finds the three shared columns by name, since their positions differ from table to
        // table: USUARIO is at index 3 in GFILTRO_RELATORIO and at 16 in GMENU.
        const auto& cols = r.s->table->columns;
        for (size_t c = 0; c < cols.size(); ++c) {
            if (cols[c] == "USUARIO") Int(r, c, 0, 0);
            if (cols[c] == "DATAMOD" || cols[c] == "DATACADASTRO") Date(r, c);
        }
    }

    void CountIs(size_t got, size_t want, const std::string& what)
    {
        if (got != want) Fail(Format("%s: %d, expected %d", what.c_str(), int(got), int(want)));
    }

    // Goes through the tables in the order in which they refer to each other. The filter codes,
    // menu keys and layout keys gathered from the first three are what the rows of the last two
    // are tested against. Column numbers here are positions in the lists of Tables(), starting at
    // 0.
    void CheckTables()
    {
        // GFILTRO_RELATORIO
        auto filters = RowsOf("GFILTRO_RELATORIO");
        CountIs(filters.size(), 58, "GFILTRO_RELATORIO rows");
        std::set<uint64_t> filterCodes;
        for (const Row& r : filters) {
            Common(r);
            // A code is stored just when it is in range. With 58 rows, a range of 1 to 58 and no
            // code twice, all 58 codes must be present.
            if (Int(r, 0, 1, 58) && !filterCodes.insert(r[0].number).second)
                Fail(Format("statement %d: FIL_CODIGO %d is seeded twice", r.s->no, int(r[0].number)));
            Text(r, 1, 35);
            Int(r, 2, 0, 10000);
        }

        // GMENU
        auto menu = RowsOf("GMENU");
        CountIs(menu.size(), 698, "GMENU rows");
        std::set<uint64_t> tags;
        std::set<std::pair<uint64_t, uint64_t>> menuKeys;
        std::set<std::string> tipoForm, estado;
        size_t noParent = 0, noForm = 0;
        // The tags are gathered in a pass of their own, because a row may name a parent that comes
        // later in the script.
        for (const Row& r : menu)
            tags.insert(r[1].number);
        for (const Row& r : menu) {
            Common(r);
            Int(r, 0, 3, 3);
            // A single & evaluates both sides, so a row with two bad key columns gets both
            // messages. The system column is left out of the key set because it must be 3 in all
            // rows.
            bool keyOk = Int(r, 1, 1, 9999) & Int(r, 2, 0, 7);
            if (keyOk && !menuKeys.insert({r[1].number, r[2].number}).second)
                Fail(Format("statement %d: GMENU key 3, %d, %d is seeded twice", r.s->no, int(r[1].number),
                            int(r[2].number)));
            // NULL marks a row without a parent and is counted. Otherwise the parent must be
            // seeded, and the row's own tag has to be excluded separately, since it is in the set
            // as well.
            if (r[3].kind == Value::Null)
                ++noParent;
            else if (Int(r, 3, 1, 9999) && (r[3].number == r[1].number || !tags.count(r[3].number)))
                Fail(Format("statement %d: TAG_PAI_MENU %d is the TAG_MENU of no other seeded row", r.s->no,
                            int(r[3].number)));
            Int(r, 4, 0, 999);
            Text(r, 5, 80);
            bool formNull = r[6].kind == Value::Null, linkNull = r[8].kind == Value::Null;
            Text(r, 6, 117, true);
            Text(r, 8, 36, true);
            if (formNull != linkNull)
                Fail(Format("statement %d: DESC_FORM and LINK should be NULL together", r.s->no));
            if (formNull && linkNull) ++noForm;
            const Literal* tf = Lit(r[7]);
            if (tf && tf->value.size() == 1 && tf->value[0] >= 'A' && tf->value[0] <= 'Z')
                tipoForm.insert(tf->value);
            else
                ColumnFail(r, 7, "one capital letter");
            Text(r, 9, 4, true);
            IntOrNull(r, 10, 0, 201);
            const Literal* es = Lit(r[11]);
            if (es && es->value.size() == 2 &&
                std::all_of(es->value.begin(), es->value.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                estado.insert(es->value);
            else
                ColumnFail(r, 11, "two capital letters");
            for (size_t c = 12; c <= 15; ++c)
                Int(r, c, 0, 1);
        }
        CountIs(noParent, 64, "GMENU rows with TAG_PAI_MENU NULL");
        CountIs(noForm, 80, "GMENU rows with DESC_FORM and LINK NULL");
        CountIs(tipoForm.size(), 5, "distinct TIPOFORM values");
        CountIs(estado.size(), 3, "distinct ESTADO values");

        // GLAYOUTS
        auto layouts = RowsOf("GLAYOUTS");
        CountIs(layouts.size(), 377, "GLAYOUTS rows");
        // For each key, the numbers of the statements that write it, in ascending order because
        // the rows come in script order. Its keys also serve the two tables below as the list of
        // seeded layouts.
        std::map<uint64_t, std::vector<int>> layoutRows;
        size_t refs = 0, nullDocs = 0, sqlNull = 0, sqlEmpty = 0, sqlMulti = 0;
        int sqlLongest = 0;
        for (const Row& r : layouts) {
            Common(r);
            if (Int(r, 0, 1, 401)) layoutRows[r[0].number].push_back(r.s->no);
            Int(r, 1, 0, 0);
            Text(r, 2, 89);
            // The rows of this block keep their document in the archive, or have none, while the
            // one row outside it carries the document in the script itself.
            bool inBlock = r.s->no >= 761 && r.s->no <= 1136;
            const Value& doc = r[3];
            if (inBlock) {
                if (doc.kind == Value::Blob)
                    ++refs;
                else if (doc.kind == Value::Null)
                    ++nullDocs;
                else
                    ColumnFail(r, 3, "a blob reference or NULL");
            } else if (!Lit(doc) || Lit(doc)->lines < 2) {
                ColumnFail(r, 3, "a string literal holding a whole report document");
            }
            const Value& sql = r[4];
            if (sql.kind == Value::Null) {
                ++sqlNull;
            } else if (const Literal* l = Lit(sql); l && l->value.empty()) {
                // An empty text and NULL are different values here and are counted apart; together
                // with the multi-line texts they make up all rows: 357 + 11 + 9 = 377.
                ++sqlEmpty;
            } else if (l && l->lines > 1 && l->value.starts_with("SELECT")) {
                ++sqlMulti;
                sqlLongest = std::max(sqlLongest, l->lines);
                // CheckLiterals applies other rules to these literals, so they have to be noted
                // before it runs.
                sqlLiterals_.insert(sql.literal);
            } else {
                ColumnFail(r, 4, "NULL, '' or a select text over several lines");
            }
            if (r[5].kind != Value::Null) ColumnFail(r, 5, "NULL");
            Int(r, 6, 1, 1);
        }
        CountIs(refs, 370, "GLAYOUTS rows of statements 761 to 1136 with a blob reference");
        CountIs(nullDocs, 6, "GLAYOUTS rows of statements 761 to 1136 with LAYOUT_RELATORIO NULL");
        CountIs(sqlNull, 357, "GLAYOUTS rows with LAYOUT_SQL NULL");
        CountIs(sqlEmpty, 11, "GLAYOUTS rows with LAYOUT_SQL ''");
        CountIs(sqlMulti, 9, "GLAYOUTS rows with a multi-line LAYOUT_SQL");
        // A literal of 66 lines brings 65 more line breaks into a statement of three lines, which
        // gives the 68 lines of the longest one in CheckStatementShapes.
        CountIs(size_t(sqlLongest), 66, "lines of the longest LAYOUT_SQL");
        // One less than the 377 rows, because key 386 is written twice: once in the block and
        // again by statement 4581, which must come second.
        CountIs(layoutRows.size(), 376, "distinct GLAYOUTS keys");
        for (const auto& [key, nos] : layoutRows) {
            if (key == 386) {
                if (nos.size() != 2 || nos[0] < 761 || nos[0] > 1136 || nos[1] != 4581)
                    Fail("CDLAYOUT 386 should be written twice: in statements 761 to 1136 and by statement "
                         "4581");
            } else if (nos.size() != 1) {
                Fail(Format("statement %d: CDLAYOUT %d is seeded twice", nos[1], int(key)));
            }
        }

        // GLAYOUTS_DEFAULT
        auto defaults = RowsOf("GLAYOUTS_DEFAULT");
        CountIs(defaults.size(), 403, "GLAYOUTS_DEFAULT rows");
        std::set<std::tuple<uint64_t, uint64_t, uint64_t>> defaultKeys;
        std::set<uint64_t> defaultOrphans;
        for (const Row& r : defaults) {
            Common(r);
            // A missing layout is not reported for the row; the distinct keys are collected and
            // their number is compared with the expected 13. Further rows for the same missing key
            // change nothing.
            if (Int(r, 0, 1, 401) && !layoutRows.count(r[0].number)) defaultOrphans.insert(r[0].number);
            Int(r, 1, 3, 3);
            // Both key columns are evaluated, as for GMENU, and the lookups are made when both are
            // valid. The menu key must be seeded without exception, unlike the layout key above.
            if (Int(r, 2, 1, 9999) & Int(r, 3, 0, 7)) {
                if (!menuKeys.count({r[2].number, r[3].number}))
                    Fail(Format("statement %d: menu key 3, %d, %d of GLAYOUTS_DEFAULT is not seeded", r.s->no,
                                int(r[2].number), int(r[3].number)));
                if (!defaultKeys.insert({r[0].number, r[2].number, r[3].number}).second)
                    Fail(Format("statement %d: GLAYOUTS_DEFAULT key is seeded twice", r.s->no));
            }
            Int(r, 4, 1, 1);
        }
        CountIs(defaultOrphans.size(), 13, "CDLAYOUT values of GLAYOUTS_DEFAULT without a GLAYOUTS row");

        // GLAYOUTS_FILTROS
        auto layoutFilters = RowsOf("GLAYOUTS_FILTROS");
        CountIs(layoutFilters.size(), 3032, "GLAYOUTS_FILTROS rows");
        std::set<std::pair<uint64_t, uint64_t>> lfKeys;
        std::set<uint64_t> filterOrphans;
        for (const Row& r : layoutFilters) {
            Common(r);
            if (Int(r, 0, 1, 401) && !layoutRows.count(r[0].number)) filterOrphans.insert(r[0].number);
            // The pair is tested for duplicates just when the filter code is in range. The code
            // itself must be seeded, while missing layouts are again collected and counted.
            if (Int(r, 1, 1, 58)) {
                if (!filterCodes.count(r[1].number))
                    Fail(Format("statement %d: FIL_CODIGO %d is not seeded", r.s->no, int(r[1].number)));
                if (!lfKeys.insert({r[0].number, r[1].number}).second)
                    Fail(Format("statement %d: GLAYOUTS_FILTROS key is seeded twice", r.s->no));
            }
        }
        CountIs(filterOrphans.size(), 13, "CDLAYOUT values of GLAYOUTS_FILTROS without a GLAYOUTS row");
    }

    // -- literals ------------------------------------------------------------

    int InlineLiteral() const
    {
        // Statement 4581 is at index 4580, and its value 3 is LAYOUT_RELATORIO. The result is an
        // index into literals_, or -1 when the statement is absent, has another form or holds no
        // text there; both callers handle -1.
        if (statements_.size() < 4581) return -1;
        const Statement& s = statements_[4580];
        if (s.form != Statement::Upsert || s.values.size() < 4 || s.values[3].kind != Value::Text) return -1;
        return s.values[3].literal;
    }

    void CheckLiterals()
    {
        int inlineDoc = InlineLiteral();
        size_t withDoubled = 0, withDashes = 0, withQuotes = 0, colonNames = 0;
        int mostDoubled = 0;
        for (size_t i = 0; i < literals_.size(); ++i) {
            const Literal& l = literals_[i];
            bool sql = sqlLiterals_.count(int(i)) > 0;
            // The inline document is UTF-8, whose bytes from 0x80 to 0xB9 would fail this test
            // although they are right there. CheckInlineDocument tests it by its own rules. With
            // -1 no literal is left out.
            if (int(i) != inlineDoc) {
                for (size_t k = 0; k < l.value.size(); ++k) {
                    auto b = static_cast<unsigned char>(l.value[k]);
                    if (b > 127 && !IsAccentedLetter(b)) {
                        Fail(Format("line %d: byte 0x%02X in a string literal is no accented letter",
                                    LineOf(l.begin), b));
                        break;
                    }
                }
            }
            if (l.doubled) {
                ++withDoubled;
                mostDoubled = std::max(mostDoubled, l.doubled);
                // Doubled quotes belong to the select texts. Elsewhere the literal is reported but
                // still counted in the totals below.
                if (!sql)
                    Fail(Format("line %d: doubled quotes in a literal that is no LAYOUT_SQL",
                                LineOf(l.begin)));
            }
            auto names = ColonNames(l.value);
            if (sql) {
                if (l.value.find("--") != std::string::npos) ++withDashes;
                if (l.value.find('"') != std::string::npos) {
                    ++withQuotes;
                    if (l.value.find(" AS \"") == std::string::npos)
                        Fail(Format("line %d: double quotes in a LAYOUT_SQL that are no aliases",
                                    LineOf(l.begin)));
                }
                colonNames += names.size();
                // Blob references begin with ":h", so a name with that first letter could look
                // like one. The names are never empty, which makes reading the first character
                // valid.
                for (const auto& n : names)
                    if (n[0] == 'h' || n[0] == 'H')
                        Fail(Format("line %d: the name :%s in a LAYOUT_SQL starts with h", LineOf(l.begin),
                                    n.c_str()));
            } else if (!names.empty()) {
                Fail(Format("line %d: \":%s\" in a literal that is no LAYOUT_SQL", LineOf(l.begin),
                            names[0].c_str()));
            }
        }
        CountIs(withDoubled, 7, "string literals with doubled quotes");
        CountIs(size_t(mostDoubled), 32, "doubled quotes in the literal that holds the most");
        CountIs(withDashes, 1, "LAYOUT_SQL literals with \"--\" lines");
        CountIs(withQuotes, 1, "LAYOUT_SQL literals with double-quoted aliases");
        CountIs(colonNames, 18, "\":name\" texts in LAYOUT_SQL literals");

        // Lines that end in a space, and whether the line break after them is
        // inside a literal.
        size_t trailing = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].empty() || lines_[i].back() != ' ') continue;
            ++trailing;
            // The offset of the line's LF in the joined text. When it lies inside a literal, the
            // space is part of a value and has to stay; anywhere else it is reported.
            size_t brk = lineStart_[i] + lines_[i].size();
            if (!InsideLiteral(brk))
                Fail(Format("line %d ends in a space outside a multi-line literal", int(i) + 1));
        }
        CountIs(trailing, 2, "lines that end in a space");
    }

    bool InsideLiteral(size_t offset) const
    {
        // Steps back from the first literal after the offset to the last one that starts at or
        // before it. Literals do not overlap, so no other could contain the offset. An offset
        // before the first literal, or an empty map, gives false.
        auto it = literalAt_.upper_bound(offset);
        if (it == literalAt_.begin()) return false;
        --it;
        const Literal& l = literals_[size_t(it->second)];
        return offset > l.begin && offset < l.end;
    }

    // Tests the one report document that stands in the script instead of the archive. It works on
    // the literal's value, where quotes are single and line breaks are CR LF, and then goes back
    // to the script lines to see where the breaks fall.
    void CheckInlineDocument()
    {
        int idx = InlineLiteral();
        if (idx < 0) {
            Fail("statement 4581 should hold its report document as a string literal");
            return;
        }
        const Literal& l = literals_[size_t(idx)];
        const std::string& doc = l.value;
        if (l.lines != 62) Fail(Format("the inline report document spans %d lines, expected 62", l.lines));
        // The encoding is looked for inside the declaration alone, so the same text further down
        // in the document does not count.
        if (!doc.starts_with("<?xml ") ||
            doc.substr(0, doc.find("?>")).find("encoding=\"utf-8\"") == std::string::npos)
            Fail("the inline report document should begin with an XML declaration with encoding \"utf-8\"");
        CountIs(Count(doc, '"'), 1376, "double quotes in the inline report document");
        CountIs(Count(doc, ';'), 40, "\";\" in the inline report document");
        if (!IsValidUtf8(doc)) Fail("the inline report document is not valid UTF-8");
        if (auto err = XmlError(doc); !err.empty()) Fail("the inline report document: " + err);
        // The script lines of 1,024 characters and the value they break.
        int first = LineOf(l.begin), last = LineOf(l.end - 1);
        size_t full = 0, fullInside = 0;
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].size() == size_t(kLongestLine)) {
                ++full;
                // The break after the first line of the literal is inside it, while the break
                // after its last line comes after the closing quote; hence first is included and
                // last is not.
                if (int(i) + 1 >= first && int(i) + 1 < last) ++fullInside;
            }
        CountIs(full, 5, "lines of 1,024 characters");
        CountIs(fullInside, 5, "line breaks of the inline report document after lines of 1,024 characters");
        size_t pos = 0;
        // The value that holds the breaks: the one long hexadecimal attribute.
        bool found = false;
        // Steps from attribute to attribute by the text =" and continues after each closing quote,
        // so the search does not begin inside a value.
        while ((pos = doc.find("=\"", pos)) != std::string::npos) {
            size_t start = pos + 2, end = doc.find('"', start);
            if (end == std::string::npos) break;
            std::string_view v(doc.data() + start, end - start);
            // Tells the long value from others that might contain a break. With five breaks after
            // lines of 1,024 characters, four whole lines, 4,096 characters, lie between the first
            // break and the last, and the CR LF pairs come on top.
            if (v.find("\r\n") != std::string_view::npos && v.size() > 4096) {
                found = true;
                bool hex = std::all_of(v.begin(), v.end(),
                                       [](char c) { return IsHexUpper(c) || c == '\r' || c == '\n'; });
                size_t breaks = 0;
                for (size_t k = v.find("\r\n"); k != std::string_view::npos; k = v.find("\r\n", k + 2))
                    ++breaks;
                if (!hex || breaks != 5)
                    Fail("the long property value of the inline report document should be hexadecimal with "
                         "five line "
                         "breaks");
            }
            pos = end + 1;
        }
        if (!found) Fail("the inline report document holds no hexadecimal value broken over lines");
    }

    // -- blob references and the archive -------------------------------------

    void CollectRefs()
    {
        // Script order becomes the order of refs_, so an index in it plus 1 is the document number
        // used in the messages. Values read before a fault in a statement are included too.
        for (const Statement& s : statements_)
            for (const Value& v : s.values)
                if (v.kind == Value::Blob) {
                    if (s.no < 761 || s.no > 1136)
                        Fail(Format("statement %d holds a blob reference outside statements 761 to 1136",
                                    s.no));
                    refs_.push_back({s.no, v.number, v.length, v.raw});
                }
    }

    // Tests that the references cover the archive from the first byte to the last, in script order
    // and without gap or overlap. It also fills refs_, and CheckArchive relies on that. Without
    // any reference it stops after the count, since front and back need at least one.
    void CheckReferences()
    {
        CollectRefs();
        CountIs(refs_.size(), kDocuments, "blob references");
        if (refs_.empty()) return;
        if (refs_.front().raw != kFirstRef || refs_.front().statement != 761)
            Fail(Format("the first blob reference should be %s in statement 761, not %s in statement %d",
                        std::string(kFirstRef).c_str(), refs_.front().raw.c_str(), refs_.front().statement));
        if (refs_.back().raw != kLastRef || refs_.back().statement != 1136)
            Fail(Format("the last blob reference should be %s in statement 1136, not %s in statement %d",
                        std::string(kLastRef).c_str(), refs_.back().raw.c_str(), refs_.back().statement));
        // The offset at which the next document must start. The first begins at 0 and is 0x2726
        // bytes long, so the second has to begin at 0x2726.
        uint64_t expected = 0;
        for (size_t i = 0; i < refs_.size(); ++i) {
            const Ref& r = refs_[i];
            if (r.length == 0)
                Fail(Format("blob reference %d (statement %d) has length 0", int(i) + 1, r.statement));
            if (r.offset != expected) {
                if (i == 0)
                    Fail(Format("blob reference 1 starts at %s instead of 0", Hex(r.offset).c_str()));
                else
                    Fail(Format("blob reference %d starts at %s but the previous document ends at %s",
                                int(i) + 1, Hex(r.offset).c_str(), Hex(expected).c_str()));
            }
            // Goes on from the offset actually written and not from the expected one, so a single
            // gap gives one message instead of one for each later reference.
            expected = r.offset + r.length;
        }
        if (expected != archive_.size())
            Fail(Format("the last blob reference ends at %s but the archive has %s bytes",
                        Hex(expected).c_str(), Hex(archive_.size()).c_str()));
    }

    // Cuts each document out of the archive by its reference, tests it and counts its traits. A
    // document that lacks its declaration, root or end tag is left there and skips the later
    // counters, so the totals at the end can differ as a result.
    void CheckArchive()
    {
        if (archive_.size() != kArchiveSize)
            Fail(Format("the archive has %d bytes, expected %d", int(archive_.size()), int(kArchiveSize)));
        std::map<std::string, size_t> versions, endings;
        size_t standalone = 0, plain = 0, crlf = 0, noBreak = 0, utf8 = 0, ansiRoot = 0;
        size_t smallest = SIZE_MAX, largest = 0;
        for (size_t i = 0; i < refs_.size(); ++i) {
            const Ref& r = refs_[i];
            int n = int(i) + 1;
            // Written as a subtraction so that offset plus length need not be formed. The first
            // condition guarantees that the subtraction does not go below zero.
            if (r.offset >= archive_.size() || r.length > archive_.size() - r.offset) {
                Fail(Format("document %d (statement %d) lies beyond the end of the archive", n, r.statement));
                continue;
            }
            std::string_view d = archive_.substr(r.offset, r.length);
            smallest = std::min(smallest, d.size());
            largest = std::max(largest, d.size());
            auto fail = [&](const std::string& what) {
                Fail(Format("document %d (statement %d) %s", n, r.statement, what.c_str()));
            };
            if (d.starts_with("\xEF\xBB\xBF")) fail("starts with a byte-order mark");
            size_t declEnd = d.find("?>");
            if (!d.starts_with("<?xml ") || declEnd == std::string_view::npos) {
                fail("does not start with an XML declaration");
                continue;
            }
            std::string_view decl = d.substr(0, declEnd + 2);
            if (decl.find("encoding=\"utf-8\"") == std::string_view::npos)
                fail("does not declare encoding \"utf-8\"");
            if (decl.find(" standalone=") != std::string_view::npos)
                ++standalone;
            else
                ++plain;
            // Root element and its Version.
            size_t rootAt = d.find("<TfrxReport ", declEnd);
            // A missing root passes npos on, so the test below covers both a missing tag and one
            // without an end. The space in the searched text keeps longer element names from
            // matching.
            size_t rootEnd = rootAt == std::string_view::npos ? rootAt : d.find('>', rootAt);
            if (rootEnd == std::string_view::npos) {
                fail("has no TfrxReport root element");
                continue;
            }
            std::string_view rootTag = d.substr(rootAt, rootEnd - rootAt + 1);
            size_t ver = rootTag.find(" Version=\"");
            // The searched text is 10 characters long, so the version starts there and runs to the
            // next quote. Without the attribute the version is empty and counts as another Version
            // at the end.
            std::string version =
                ver == std::string_view::npos
                    ? std::string()
                    : std::string(rootTag.substr(ver + 10, rootTag.find('"', ver + 10) - ver - 10));
            ++versions[version];
            // Line breaks and separators.
            size_t close = d.rfind("</TfrxReport>");
            if (close == std::string_view::npos) {
                fail("has no closing </TfrxReport>");
                continue;
            }
            // 13 is the length of the closing tag. The last one in the document is used, and what
            // follows it is judged apart as the ending.
            std::string_view body = d.substr(0, close + 13), tail = d.substr(close + 13);
            bool hasBreak = body.find_first_of("\r\n") != std::string_view::npos;
            if (hasBreak) {
                bool ok = true;
                for (size_t k = 0; k < body.size() && ok; ++k) {
                    // A CR must have an LF after it and an LF a CR before it. A single break of
                    // another kind makes the document mixed, though it is still counted among
                    // those with CR LF.
                    if (body[k] == '\r') ok = k + 1 < body.size() && body[k + 1] == '\n';
                    if (body[k] == '\n') ok = k > 0 && body[k - 1] == '\r';
                }
                if (!ok) fail("mixes CR LF with other line breaks");
                ++crlf;
            } else {
                ++noBreak;
                // For a document on one line the first gap, right after the declaration, is taken
                // as the sign: exactly two spaces and then the next tag.
                if (body.substr(declEnd + 2, 2) != "  " || body.substr(declEnd + 4, 1) != "<")
                    fail("has neither line breaks nor two spaces between its elements");
            }
            // The ending with NUL is given with its length of 3, because a plain literal would be
            // read just up to the NUL. An empty name marks an ending that is not in the list.
            std::string ending = tail == ""                              ? "nothing"
                                 : tail == "\r\n"                        ? "CR LF"
                                 : tail == std::string_view("\r\n\0", 3) ? "CR LF and NUL"
                                 : tail == "  "                          ? "two spaces"
                                                                         : "";
            if (ending.empty())
                fail("has an unexpected ending after </TfrxReport>");
            else
                ++endings[ending];
            if (!hasBreak && ending != "two spaces")
                fail("has no line breaks but does not end in two spaces");
            if (hasBreak && ending == "two spaces") fail("has line breaks but ends in two spaces");
            // Encoding: valid UTF-8, or single Windows-1252 bytes in the root's attribute values only.
            if (IsValidUtf8(d)) {
                ++utf8;
            } else {
                // The document without its root tag must be UTF-8 by itself, and the bytes above
                // 127 in the tag must be accented letters in Windows-1252. This keeps a damaged
                // document from passing as one of the second kind.
                std::string rest(d.substr(0, rootAt));
                rest += d.substr(rootEnd + 1);
                bool single = std::all_of(rootTag.begin(), rootTag.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x80 ||
                           IsAccentedLetter(static_cast<unsigned char>(c));
                });
                if (IsValidUtf8(rest) && single)
                    ++ansiRoot;
                else
                    fail("is not valid UTF-8 outside the root element's attribute values");
            }
            // Gets the part up to the closing tag, because a NUL in the ending would be reported
            // as text outside an element.
            if (auto err = XmlError(std::string(body)); !err.empty()) fail("is not well-formed XML: " + err);
        }
        // Without documents all totals would be wrong for the one reason that CheckReferences has
        // already reported.
        if (refs_.empty()) return;
        CountIs(standalone, 119, "documents with a standalone attribute");
        CountIs(plain, 251, "documents without a standalone attribute");
        CountIs(crlf, 364, "documents with CR LF line breaks");
        CountIs(noBreak, 6, "documents without line breaks");
        CountIs(utf8, 120, "documents that are valid UTF-8");
        CountIs(ansiRoot, 250, "documents with Windows-1252 bytes in the root element");
        const std::pair<const char*, size_t> wantVersions[] = {
            {"4.8.5", 243}, {"4.12.1", 84}, {"4.9", 36}, {"4.9.64", 6}, {"4.13.1", 1}};
        size_t known = 0;
        for (auto [v, want] : wantVersions) {
            // The index operator adds a missing version with 0, so its absence is reported as a
            // count and needs no case of its own. The expected figures add up to 370, as do those
            // of the endings.
            CountIs(versions[v], want, Format("documents with Version %s", v));
            known += versions[v];
        }
        if (known != refs_.size())
            Fail(Format("%d documents have another Version", int(refs_.size() - known)));
        const std::pair<const char*, size_t> wantEndings[] = {
            {"nothing", 215}, {"CR LF", 108}, {"CR LF and NUL", 41}, {"two spaces", 6}};
        for (auto [e, want] : wantEndings)
            CountIs(endings[e], want, Format("documents ending in %s after </TfrxReport>", e));
        if (smallest != kSmallestDoc || largest != kLargestDoc)
            Fail(Format("documents are %d to %d bytes, expected %d to %d", int(smallest), int(largest),
                        int(kSmallestDoc), int(kLargestDoc)));
    }

    // A small well-formedness test for the report documents: one root,
    // balanced elements, quoted attributes, known entities, blanks between
    // elements. Returns what is wrong, or nothing.
    static std::string XmlError(const std::string& doc)
    {
        // Reads the text once from left to right after the declaration, with the open elements on
        // a stack, and stops at the first fault. It is stricter than XML: text between elements is
        // refused, and comments and CDATA sections end as a bad tag, because no name follows their
        // "<".
        size_t i = doc.find("?>");
        if (!doc.starts_with("<?xml") || i == std::string::npos) return "no XML declaration";
        i += 2;
        std::vector<std::string> stack;
        bool rootSeen = false;
        auto isName = [](char c) {
            return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
        };
        while (i < doc.size()) {
            char c = doc[i];
            if (c == ' ' || c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '<') return Format("text outside an element at byte %d", int(i));
            if (doc.compare(i, 2, "</") == 0) {
                size_t j = i + 2;
                while (j < doc.size() && isName(doc[j]))
                    ++j;
                std::string name = doc.substr(i + 2, j - i - 2);
                if (j >= doc.size() || doc[j] != '>') return Format("bad end tag at byte %d", int(i));
                // The innermost open element must have the same name. In <a><b/></a> just a is
                // pushed, b closes itself, and the end tag finds a on top.
                if (stack.empty() || stack.back() != name) return "end tag </" + name + "> does not match";
                stack.pop_back();
                i = j + 1;
                continue;
            }
            // An empty stack means that the text is outside the root. It is allowed before the
            // first element and not afterwards, also when the root was a single self-closing tag.
            if (stack.empty() && rootSeen) return "a second root element";
            size_t j = i + 1;
            while (j < doc.size() && isName(doc[j]))
                ++j;
            std::string name = doc.substr(i + 1, j - i - 1);
            if (name.empty()) return Format("bad tag at byte %d", int(i));
            std::set<std::string> attrs;
            for (;;) {
                while (j < doc.size() && (doc[j] == ' ' || doc[j] == '\r' || doc[j] == '\n'))
                    ++j;
                if (j >= doc.size()) return "unterminated tag <" + name;
                // Leaves j on ">" or on the slash of "/>", which the code after the loop reads to
                // tell the two apart.
                if (doc[j] == '>' || doc.compare(j, 2, "/>") == 0) break;
                size_t a = j;
                while (j < doc.size() && isName(doc[j]))
                    ++j;
                std::string attr = doc.substr(a, j - a);
                if (attr.empty() || doc.compare(j, 2, "=\"") != 0)
                    return "bad attribute in <" + name + " at byte " + std::to_string(j);
                if (!attrs.insert(attr).second) return "attribute " + attr + " twice in <" + name;
                size_t end = doc.find('"', j + 2);
                if (end == std::string::npos) return "unterminated attribute " + attr;
                for (size_t k = j + 2; k < end; ++k) {
                    if (doc[k] == '<') return "\"<\" in attribute " + attr;
                    if (doc[k] == '&') {
                        size_t semi = doc.find(';', k);
                        // A semicolon after the closing quote belongs to later text, so the "&"
                        // has none of its own and the entity is bad.
                        if (semi == std::string::npos || semi > end) return "bad entity in attribute " + attr;
                        std::string ent = doc.substr(k + 1, semi - k - 1);
                        // Accepts the five entities predefined by XML and decimal character
                        // references such as &#13;. Hexadecimal ones such as &#x41; are refused,
                        // because x is no digit, and so is &#; without any.
                        bool ok = ent == "amp" || ent == "lt" || ent == "gt" || ent == "quot" ||
                                  ent == "apos" ||
                                  (ent.size() > 1 && ent[0] == '#' &&
                                   std::all_of(ent.begin() + 1, ent.end(),
                                               [](char d) { return d >= '0' && d <= '9'; }));
                        if (!ok) return "unknown entity &" + ent + "; in attribute " + attr;
                    }
                }
                j = end + 1;
            }
            bool empty = doc[j] == '/';
            i = j + (empty ? 2 : 1);
            rootSeen = true;
            if (!empty) stack.push_back(name);
        }
        // Elements still on the stack were never closed; the innermost is named. The text ended
        // without a fault of its own, so this has to be tested after the loop.
        if (!stack.empty()) return "element <" + stack.back() + "> is not closed";
        if (!rootSeen) return "no root element";
        return {};
    }

    std::string_view script_, archive_;
    // Without their line breaks, as views into the script; line n is at index n - 1.
    std::vector<std::string_view> lines_;
    std::string text_; // the lines joined by LF
    // The offset in text_ at which each line begins, in ascending order, as the binary search in
    // LineOf requires.
    std::vector<size_t> lineStart_;
    std::vector<Literal> literals_;
    std::map<size_t, int> literalAt_; // opening quote offset -> literal
    // Indexes into literals_ of the LAYOUT_SQL texts over several lines; filled by CheckTables.
    std::set<int> sqlLiterals_;
    std::vector<Statement> statements_;
    std::vector<Ref> refs_;
    std::vector<std::string> messages_;
};

} // namespace

std::vector<std::string> CheckCatalogue(std::string_view script, std::string_view archive)
{
    // The Checker lives for this one call, and the messages own their text, so the result does not
    // depend on script or archive afterwards.
    return Checker(script, archive).Run();
}
