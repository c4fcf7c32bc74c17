/*
 * Splits script lines into statements in one pass and tells from each statement's words what it
 * does and to which object. Parse opens an entry at a statement's first character, sets its end at
 * the terminator and hands it to ClassifyStatement, which walks the words with NextToken and reads
 * them with GetToken. When that answers false, a body is still open and Parse goes on to the next
 * terminator. The word methods read through Lines, which Parse sets, so the lines must outlive
 * their use. LastDatabase passes a name on to later statements, so classification must follow
 * script order.
 */
#include "SqlScriptParser.h"

#include "Exceptions.h"
#include "StringList.h"

#include <algorithm>
#include <array>
#include <cstring>

using enum TStatementKind;
using enum TObjectKind;

namespace {

constexpr bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
constexpr bool IsQuote(char c) { return c == '\'' || c == '"'; }
// '(', ',' and ';' are left out here, so NextToken passes over T(A,B) as one token, while GetToken
// reads just T from it.
constexpr bool EndsNextToken(char c) { return IsBlank(c) || c == '-' || c == '/'; }
constexpr bool EndsGetToken(char c) { return EndsNextToken(c) || c == '(' || c == ',' || c == ';'; }

// Positions cannot describe columns past this, so no scan looks further.
int ScanLength(std::string_view line) { return static_cast<int>(std::min<size_t>(line.size(), MaxScriptColumn)); }

template <typename Kind> struct KeywordEntry {
    std::string_view word;
    Kind kind;
};

// Keywords grouped by their first letter; a lookup dispatches on the
// character at the position (either case) and tries only that group.
template <typename Kind, size_t N> class KeywordTable {
public:
    // Gives each first letter, in both cases, the range begin_ to end_ of its entries; an end_ of
    // 0 means the letter is new. In statementKeywords the C words are entries 2 to 5, so 'C' and
    // 'c' both get 2 and 6. Words with the same first letter must stand together, or the range
    // takes in the words between them too. The uint8_t bounds allow at most 255 entries.
    constexpr explicit KeywordTable(const std::array<KeywordEntry<Kind>, N>& entries) : entries_(entries)
    {
        for (size_t i = 0; i < N; ++i) {
            for (unsigned char letter : {static_cast<unsigned char>(entries[i].word[0]),
                                         static_cast<unsigned char>(entries[i].word[0] + 32)}) {
                if (end_[letter] == 0) begin_[letter] = static_cast<uint8_t>(i);
                end_[letter] = static_cast<uint8_t>(i + 1);
            }
        }
    }

    Kind Find(std::string_view line, int col, Kind none) const
    {
        if (col < 1 || static_cast<size_t>(col) > line.size()) return none;
        auto letter = static_cast<unsigned char>(line[static_cast<size_t>(col) - 1]);
        // A letter without keywords has 0 for both bounds, so the loop does not run. Order within
        // a group is free, since IsKeywordAt accepts whole words only.
        for (size_t i = begin_[letter]; i < end_[letter]; ++i)
            if (IsKeywordAt(entries_[i].word, line, col)) return entries_[i].kind;
        return none;
    }

private:
    std::array<KeywordEntry<Kind>, N> entries_;
    std::array<uint8_t, 256> begin_{};
    std::array<uint8_t, 256> end_{};
};

// A word not listed, such as SELECT, gives stOther. REVOKE shares stGrant because both are
// searched for ON in the same way. Kinds that need a second word, such as stSetGenerator, are set
// later by ClassifyStatement.
constexpr KeywordTable statementKeywords(std::array<KeywordEntry<TStatementKind>, 22>{{
    {"ALTER", stAlter},
    {"BATCH", stBatch},
    {"CREATE", stCreate},
    {"COMMIT", stCommit},
    {"COMMENT", stComment},
    {"CONNECT", stConnect},
    {"DROP", stDrop},
    {"DECLARE", stDeclare},
    {"DESCRIBE", stDescribe},
    {"DELETE", stDML},
    {"DISCONNECT", stDisconnect},
    {"EXECUTE", stDML},
    {"GRANT", stGrant},
    {"INSERT", stDML},
    {"INPUT", stInput},
    {"MERGE", stDML},
    {"RECREATE", stRecreate},
    {"ROLLBACK", stRollback},
    {"RECONNECT", stReconnect},
    {"REVOKE", stGrant},
    {"SET", stSet},
    {"UPDATE", stDML},
}});

constexpr KeywordTable objectKeywords(std::array<KeywordEntry<TObjectKind>, 16>{{
    {"CONSTRAINT", okConstraint},
    {"COLUMN", okField},
    {"DATABASE", okDatabase},
    {"DOMAIN", okDomain},
    {"EXCEPTION", okException},
    {"FIELD", okField},
    {"FUNCTION", okFunction},
    {"FILTER", okFilter},
    {"GENERATOR", okGenerator},
    {"INDEX", okIndex},
    {"PROCEDURE", okProcedure},
    {"PARAMETER", okParameter},
    {"ROLE", okRole},
    {"TABLE", okTable},
    {"TRIGGER", okTrigger},
    {"VIEW", okView},
}});

// NextToken both returns this and accepts it, so calls can be chained without a test between them.
constexpr TScriptPosition none{};

} // namespace

TStatementKind TSqlScriptParser::StatementKindAt(std::string_view line, int col)
{
    return statementKeywords.Find(line, col, stOther);
}

TObjectKind TSqlScriptParser::ObjectKindAt(std::string_view line, int col)
{
    return objectKeywords.Find(line, col, okNone);
}

int TSqlScriptParser::GrownMapLength(int length)
{
    // Small maps grow by fixed steps and larger ones by a quarter: from 3 the lengths run 7, 11,
    // 27, 43, 59, 75, 93.
    if (length <= 8) return length + 4;
    if (length <= 64) return length + 16;
    return length + length / 4;
}

std::string_view TSqlScriptParser::LineAt(int32_t index) const
{
    if (!Lines || index < 0 || index >= Lines->Count()) return {};
    return (*Lines)[index];
}

std::string_view TSqlScriptParser::LineWithin(int32_t index, TScriptPosition limit) const
{
    std::string_view line = LineAt(index);
    // The limit's column is included: "COMMIT!" with an end at column 6 gives COMMIT. A limit with
    // column 0 cuts nothing.
    if (index == limit.LineIndex && !limit.IsNone())
        line = line.substr(0, std::min<size_t>(line.size(), limit.Col));
    return line;
}

bool TSqlScriptParser::IsKeywordToken(std::string_view keyword, TScriptPosition token,
                                      TScriptPosition limit) const
{
    return IsKeywordAt(keyword, LineWithin(token.LineIndex, limit), token.Col);
}

TObjectKind TSqlScriptParser::ObjectKindOf(TScriptPosition token, TScriptPosition limit) const
{
    return ObjectKindAt(LineWithin(token.LineIndex, limit), token.Col);
}

std::string TSqlScriptParser::TokenOrEmpty(TScriptPosition token) const
{
    return token.IsNone() ? std::string() : GetToken(token);
}

// First finds where the token at pos ends, then searches from there for a character that is not
// blank, not a lone '-' or '/', and not in a comment. A block comment may run over several lines.
// The search stops at limit's column on limit's line.
TScriptPosition TSqlScriptParser::NextToken(TScriptPosition pos, TScriptPosition limit) const
{
    if (pos.IsNone() || !Lines) return none;
    std::string_view line = LineAt(pos.LineIndex);
    const int length = ScanLength(line);

    // Where the token at pos ends.
    int end = length;
    if (pos.Col <= length) {
        char first = line[pos.Col - 1];
        if (IsQuote(first)) {
            // The column pos.Col is also the index just after the opening quote. For 'ab' at
            // column 1, close is 3 and end is 5, the column after the closing quote. Without a
            // partner on the line, the token runs to the line's end.
            size_t close = line.find(first, pos.Col);
            if (close != std::string_view::npos && close < static_cast<size_t>(length)) end = static_cast<int>(close) + 2;
        } else {
            for (int col = pos.Col; col <= length; ++col) {
                if (EndsNextToken(line[col - 1])) {
                    end = col;
                    break;
                }
            }
        }
    }

    int32_t lineIndex = pos.LineIndex;
    int startCol = end;
    // When no end was found, end is still length and the search goes on in the next line.
    if (end == length) {
        ++lineIndex;
        startCol = 1;
    }
    const int32_t lastLine = std::min(limit.LineIndex, Lines->Count() - 1);
    bool inComment = false;
    for (; lineIndex <= lastLine; ++lineIndex, startCol = 1) {
        line = LineAt(lineIndex);
        int last = ScanLength(line);
        if (lineIndex == limit.LineIndex) last = std::min<int>(last, limit.Col);
        for (int col = startCol; col <= last; ++col) {
            char c = line[col - 1];
            if (inComment) {
                if (c == '/' && col > 1 && line[col - 2] == '*') inComment = false;
            } else if (IsBlank(c)) {
            } else if (c == '-') {
                if (col < last && line[col] == '-') break;
            } else if (c == '/') {
                if (col < last && line[col] == '*') inComment = true;
            } else {
                return MakeScriptPosition(static_cast<uint16_t>(col), lineIndex);
            }
        }
    }
    return none;
}

std::string TSqlScriptParser::GetToken(TScriptPosition pos) const
{
    return TokenIn(LineAt(pos.LineIndex), pos);
}

std::string TSqlScriptParser::GetToken(TScriptPosition pos, TScriptPosition limit) const
{
    return TokenIn(LineWithin(pos.LineIndex, limit), pos);
}

// A quoted token must close on its own line, or this raises. An unquoted one stops at a blank or
// one of - / ( , ; so T1(A gives T1. A position past the line's end gives an empty string.
std::string TSqlScriptParser::TokenIn(std::string_view line, TScriptPosition pos)
{
    if (pos.IsNone() || pos.Col > line.size()) return {};
    const size_t start = pos.Col - 1u;
    char first = line[start];
    if (IsQuote(first)) {
        size_t close = line.find(first, start + 1);
        if (close == std::string_view::npos) throw Exception("Can't find end token");
        return std::string(line.substr(start + 1, close - start - 1));
    }
    size_t stop = start;
    while (stop < line.size() && !EndsGetToken(line[stop])) ++stop;
    return std::string(line.substr(start, stop - start));
}

// Starts with the token after pos. Without seekOn it moves pos to the first object word, so the
// caller finds the name right behind it: for CREATE UNIQUE INDEX I, pos goes from UNIQUE to INDEX.
// With seekOn it looks for ON, sets the name itself and leaves pos alone. If nothing is found, pos
// stays where it was.
void TSqlScriptParser::ScanForObject(TStatementDesc& desc, TScriptPosition& pos, bool seekOn)
{
    for (TScriptPosition token = NextToken(pos, desc.EndPos); !token.IsNone();
         token = NextToken(token, desc.EndPos)) {
        if (!seekOn) {
            desc.ObjectKind = ObjectKindOf(token, desc.EndPos);
            if (desc.ObjectKind != okNone) {
                pos = token;
                return;
            }
        } else if (IsKeywordToken("ON", token, desc.EndPos)) {
            TScriptPosition object = NextToken(token, desc.EndPos);
            desc.ObjectKind = object.IsNone() ? okNone : ObjectKindOf(object, desc.EndPos);
            // In GRANT SELECT ON TABLE T the name follows the object word; in GRANT SELECT ON T
            // the word after ON is itself the name.
            TScriptPosition name = desc.ObjectKind != okNone ? NextToken(object, desc.EndPos) : object;
            desc.ObjectName = TokenOrEmpty(name);
            return;
        }
    }
}

// Counts BEGIN and CASE against END, starting at the first BEGIN after the name. For CREATE
// PROCEDURE P AS DECLARE VARIABLE I INTEGER; BEGIN I = 1; END; it answers false at the first ';'
// (AS but no BEGIN), false at the second (depth 1) and true at the third. Each call counts again
// from the name.
bool TSqlScriptParser::BodyIsComplete(const TStatementDesc& desc, TScriptPosition name) const
{
    auto next = [&](TScriptPosition token) { return NextToken(token, desc.EndPos); };
    auto is = [&](std::string_view keyword, TScriptPosition token) {
        return IsKeywordToken(keyword, token, desc.EndPos);
    };

    bool sawAs = false;
    TScriptPosition token = next(name);
    for (; !token.IsNone(); token = next(token)) {
        if (is("AS", token))
            sawAs = true;
        else if (is("BEGIN", token))
            break;
    }
    // Neither AS nor BEGIN: a statement without a body (ALTER TRIGGER T INACTIVE).
    if (token.IsNone()) return !sawAs;

    int depth = 1;
    for (token = next(token); !token.IsNone(); token = next(token)) {
        // CASE has an END of its own, which would otherwise close the body too early.
        if (is("BEGIN", token) || is("CASE", token))
            ++depth;
        else if (is("END", token) && --depth == 0)
            return true;
    }
    return false;
}

// StartPos and EndPos must be set before the call. The kind is worked out afresh, so an entry
// whose body was incomplete can be passed again with a later end. Reading a name raises when its
// quote does not close on the same line.
bool TSqlScriptParser::ClassifyStatement(TStatementDesc& desc, bool defaultTerm)
{
    // The terminator is no part of the statement: every word test below
    // reads the lines only up to its end, so COMMIT! under "!" is a COMMIT.
    desc.Kind = StatementKindAt(LineWithin(desc.StartPos.LineIndex, desc.EndPos), desc.StartPos.Col);
    desc.ObjectKind = okNone;
    switch (desc.Kind) {
    case stOther:
    case stUnchecked:
    case stDML:
    case stInput:
        return true;
    default:
        break;
    }

    auto next = [&](TScriptPosition token) { return NextToken(token, desc.EndPos); };
    auto is = [&](std::string_view keyword, TScriptPosition token) {
        return IsKeywordToken(keyword, token, desc.EndPos);
    };
    auto objectKind = [&](TScriptPosition token) { return ObjectKindOf(token, desc.EndPos); };
    const TScriptPosition t1 = next(desc.StartPos);
    switch (desc.Kind) {
    case stConnect:
        desc.ObjectKind = okDatabase;
        // Kept for later statements that name no database: after CONNECT A, a COMMIT gets the
        // object name A.
        if (!t1.IsNone()) LastDatabase = desc.ObjectName = GetToken(t1);
        break;
    case stDisconnect:
    case stReconnect:
    case stCommit:
    case stRollback:
        desc.ObjectKind = okDatabase;
        desc.ObjectName = LastDatabase;
        break;
    case stCreate:
    case stAlter:
    case stRecreate:
    case stDrop: {
        if (t1.IsNone()) break;
        TScriptPosition word = t1;
        desc.ObjectKind = objectKind(word);
        // Moves word to the object word, so that next(word) below is the name in either case.
        if (desc.ObjectKind == okNone) ScanForObject(desc, word, false);
        if (desc.ObjectKind == okDatabase) {
            if (desc.Kind == stCreate) desc.Kind = stCreateDatabase;
            else if (desc.Kind == stDrop) desc.Kind = stDropDatabase;
        }
        const TScriptPosition name = next(word);
        desc.ObjectName = TokenOrEmpty(name);
        // CREATE DATABASE sets the current database; DROP DATABASE takes the current one, whatever
        // word follows it.
        if (desc.Kind == stCreateDatabase) LastDatabase = desc.ObjectName;
        else if (desc.Kind == stDropDatabase) desc.ObjectName = LastDatabase;
        // Only under ';' can a terminator inside the body end the statement too early, so only
        // then are the blocks counted.
        if (defaultTerm && (desc.ObjectKind == okProcedure || desc.ObjectKind == okTrigger) && desc.Kind != stDrop)
            return BodyIsComplete(desc, name);
        break;
    }
    case stSet:
        if (!t1.IsNone() && is("GENERATOR", t1)) {
            desc.Kind = stSetGenerator;
            desc.ObjectKind = okGenerator;
            desc.ObjectName = TokenOrEmpty(next(t1));
        }
        break;
    case stDescribe: {
        if (t1.IsNone()) break;
        desc.ObjectKind = objectKind(t1);
        if (desc.ObjectKind == okNone) break;
        const TScriptPosition t2 = next(t1);
        desc.ObjectName = TokenOrEmpty(t2);
        if (desc.ObjectKind == okField || desc.ObjectKind == okParameter) {
            // For DESCRIBE FIELD F TABLE T, t2 is F, the token after it is TABLE and t4 is T, so
            // the name becomes T.F. Without a t4 the name is empty.
            const TScriptPosition t4 = next(next(t2));
            desc.ObjectName = t4.IsNone() ? std::string() : GetToken(t4) + "." + desc.ObjectName;
        }
        break;
    }
    case stComment: {
        // t1 is where ON stands; it is not checked. COMMENT ON COLUMN T.C gives okField and the
        // name T.C, since '.' ends no token.
        const TScriptPosition t2 = next(t1);
        if (t2.IsNone()) break;
        desc.ObjectKind = objectKind(t2);
        if (desc.ObjectKind != okNone) desc.ObjectName = TokenOrEmpty(next(t2));
        break;
    }
    case stDeclare:
        if (t1.IsNone()) break;
        if (is("EXTERNAL", t1)) {
            desc.ObjectKind = okFunction;
            // Steps over the word after EXTERNAL: DECLARE EXTERNAL FUNCTION F gives F.
            desc.ObjectName = TokenOrEmpty(next(next(t1)));
        } else if (is("FILTER", t1)) {
            desc.ObjectKind = okFilter;
        }
        break;
    case stGrant: {
        TScriptPosition from = t1;
        ScanForObject(desc, from, true);
        break;
    }
    case stBatch:
        if (!t1.IsNone() && is("START", t1))
            desc.Kind = stBatchStart;
        else if (!t1.IsNone() && is("EXECUTE", t1))
            desc.Kind = stBatchExecute;
        else desc.Kind = stUnchecked;
        break;
    default:
        break;
    }
    return true;
}

// Clears the whole entry because Parse lowers count after a SET TERM, and the slot is then used
// again. Growing can move the entries, so hold no reference into the map across a call.
void TSqlScriptParser::StartStatement(TScriptMap& map, int& count, TScriptPosition start)
{
    ++count;
    if (static_cast<int>(map.size()) < count) map.resize(static_cast<size_t>(GrownMapLength(static_cast<int>(map.size()))));
    TStatementDesc& desc = map[static_cast<size_t>(count) - 1];
    desc.StartPos = start;
    desc.EndPos = MakeScriptPosition(0, 0);
    desc.Kind = stOther;
    desc.ObjectKind = okNone;
    desc.ObjectName.clear();
}

void TSqlScriptParser::Parse(const TStrings& lines, char& term, TScriptMap& map, bool final)
{
    enum class Literal { None, BlockComment, SingleQuoted, DoubleQuoted };
    // SET at the start of a statement gives Armed, and the word TERM within it gives Found.
    // Outside Off no characters are skipped, so that TERM and the new terminator are seen.
    enum class TermChange { Off, Armed, Found };

    LastDatabase.clear();
    LastTermChange = TScriptPosition{};
    Lines = &lines;
    bool inStatement = false;
    Literal literal = Literal::None;
    TermChange termChange = TermChange::Off;
    char candidate = term;
    int count = 0;

    // The characters that matter inside a statement that is no SET statement.
    std::array<bool, 256> endsOrOpens{};
    // Room for four fixed characters, the terminator and the closing NUL. A NUL terminator cannot
    // stand in a C string, so only endsOrOpens holds it.
    char endsOrOpensSet[6] = {};  // the same characters, for strcspn
    auto markEndsOrOpens = [&] {
        endsOrOpens.fill(false);
        int n = 0;
        for (char c : {'\'', '"', '-', '/', term}) {
            endsOrOpens[static_cast<unsigned char>(c)] = true;
            if (c != '\0') endsOrOpensSet[n++] = c;
        }
        endsOrOpensSet[n] = '\0';
    };
    markEndsOrOpens();

    const int lineCount = lines.Count();
    map.assign(static_cast<size_t>(std::max(lineCount / 16, 3)), TStatementDesc{});

    // The map keeps exactly the statements opened so far, also when an error
    // leaves the scan.
    struct CutMap {
        TScriptMap& map;
        const int& count;
        ~CutMap() { map.resize(static_cast<size_t>(count)); }
    } cutMap{map, count};

    for (int32_t lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
        const std::string& line = lines[lineIndex];
        if (line.size() > static_cast<size_t>(MaxScriptColumn))
            throw Exception("Line " + std::to_string(lineIndex + 1) + " is longer than " +
                            std::to_string(MaxScriptColumn) + " characters");
        const int length = static_cast<int>(line.size());
        auto followedBy = [&](int col, char c) { return col < length && line[static_cast<size_t>(col)] == c; };

        for (int col = 1; col <= length; ++col) {
            const char c = line[static_cast<size_t>(col) - 1];
            const auto here = MakeScriptPosition(static_cast<uint16_t>(col), lineIndex);

            switch (literal) {
            case Literal::BlockComment:
                if (c == '/' && col > 1 && line[static_cast<size_t>(col) - 2] == '*') literal = Literal::None;
                continue;
            case Literal::SingleQuoted:
            case Literal::DoubleQuoted: {
                // Nothing but the closing quote matters inside a string.
                const char quote = literal == Literal::SingleQuoted ? '\'' : '"';
                size_t close = line.find(quote, static_cast<size_t>(col) - 1);
                if (close == std::string::npos) {
                    // The string goes on in the next line, so literal keeps its value.
                    col = length;
                } else {
                    // A doubled quote needs no case of its own: the first one closes the string
                    // and the second opens it again.
                    col = static_cast<int>(close) + 1;
                    literal = Literal::None;
                }
                continue;
            }
            case Literal::None:
                break;
            }

            if (!inStatement) {
                if (IsBlank(c)) continue;
                if (c == '-' && followedBy(col, '-')) break;
                if (c == '/' && followedBy(col, '*')) {
                    literal = Literal::BlockComment;
                    continue;
                }
                TStatementKind kind = stOther;
                if (c == '-' || c == '/') {
                    kind = stUnchecked;
                } else if ((c == 'S' || c == 's') && IsKeywordAt("SET", line, col)) {
                    kind = stSet;
                    termChange = TermChange::Armed;
                } else if (c == term && c != 'S' && c != 's') {
                    // A terminator outside a statement closes nothing, so ";;" adds no empty
                    // entry.
                    continue;
                }
                StartStatement(map, count, here);
                map[static_cast<size_t>(count) - 1].Kind = kind;
                inStatement = true;
                continue;
            }

            if (termChange == TermChange::Off && !endsOrOpens[static_cast<unsigned char>(c)]) {
                // Skip to the next character that can end the statement or
                // open a string or comment (a NUL byte stops strcspn too; the
                // scan then steps over it and skips again).
                col += static_cast<int>(std::strcspn(line.c_str() + col, endsOrOpensSet));
                continue;
            }

            switch (c) {
            case '\'':
                literal = Literal::SingleQuoted;
                continue;
            case '"':
                literal = Literal::DoubleQuoted;
                continue;
            case '-':
                // A break here would leave only the switch, so the line is ended by moving col to
                // its last column.
                if (followedBy(col, '-')) col = length;
                continue;
            case '/':
                if (followedBy(col, '*')) literal = Literal::BlockComment;
                continue;
            case 'T':
            case 't':
                if (termChange == TermChange::Armed && IsKeywordAt("TERM", line, col)) {
                    termChange = TermChange::Found;
                    candidate = term;
                }
                continue;
            default:
                break;
            }

            // The last such character wins: in SET TERM ^; the candidate goes from ';' through E,
            // R and M to '^', which the closing ';' puts in force.
            if (termChange == TermChange::Found && !IsBlank(c) && c != term) candidate = c;
            if (c != term) continue;

            if (termChange == TermChange::Found) {
                term = candidate;
                LastTermChange = here;
                // The skip set contains the terminator, so it must be rebuilt once term has
                // changed.
                markEndsOrOpens();
                termChange = TermChange::Off;
                // Gives the slot back: a completed SET TERM has no entry in the map.
                --count;
                inStatement = false;
                continue;
            }
            termChange = TermChange::Off;
            TStatementDesc& desc = map[static_cast<size_t>(count) - 1];
            desc.EndPos = EndBefore(lines, here);
            // On an incomplete body, column 0 marks the entry as open again and inStatement stays
            // true, so the scan runs on to the next terminator and classifies once more.
            if (desc.Kind == stUnchecked || ClassifyStatement(desc, term == ';')) inStatement = false;
            else desc.EndPos.Col = 0;
        }
    }

    if (final && count > 0 && map[static_cast<size_t>(count) - 1].EndPos.IsNone()) {
        TStatementDesc& desc = map[static_cast<size_t>(count) - 1];
        const int32_t lastIndex = lineCount - 1;
        desc.EndPos = MakeScriptPosition(static_cast<uint16_t>(lines[lastIndex].size()), lastIndex);
        // False leaves out the body check, so a body cut off by the end of the script is accepted
        // as it stands.
        ClassifyStatement(desc, false);
    }
}

TScriptPosition TSqlScriptParser::EndBefore(const TStrings& lines, TScriptPosition terminator)
{
    if (terminator.Col > 1) return MakeScriptPosition(static_cast<uint16_t>(terminator.Col - 1), terminator.LineIndex);
    for (int32_t index = terminator.LineIndex - 1; index >= 0; --index) {
        if (!lines[index].empty()) return MakeScriptPosition(static_cast<uint16_t>(lines[index].size()), index);
    }
    return MakeScriptPosition(0, 0);
}
