// Fuzz target for the script parser. The input is a script, split into
// lines at LF (a CR stays in its line). It is parsed with Final true and
// false under several starting terminators, the token reader walks every
// statement, and the map and the tokens are checked against the positions
// they promise. The parser may refuse a script with its own two errors (an
// unclosed quoted token, a line longer than a position can describe); any
// other exception, a failed check or a crash is a finding.
#include "FuzzCheck.h"

#include "Exceptions.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

bool Before(TScriptPosition a, TScriptPosition b)
{
    return a.LineIndex < b.LineIndex || (a.LineIndex == b.LineIndex && a.Col < b.Col);
}

bool SameEntry(const TStatementDesc& a, const TStatementDesc& b)
{
    return a.StartPos == b.StartPos && a.EndPos == b.EndPos && a.Kind == b.Kind &&
           a.ObjectKind == b.ObjectKind && a.ObjectName == b.ObjectName;
}

constexpr std::string_view unclosedToken = "Can't find end token";

// The index of the first line that no position can describe, if any.
std::optional<int> FirstLongLine(const TStrings& lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].size() > static_cast<size_t>(MaxScriptColumn)) return i;
    return std::nullopt;
}

// Where a statement that no terminator closed ends: the last line's end (as
// far as a position reaches).
TScriptPosition EndOfLines(const TStrings& lines)
{
    const int32_t lastIndex = lines.Count() - 1;
    return MakeScriptPosition(
        static_cast<uint16_t>(std::min<size_t>(lines[lastIndex].size(), MaxScriptColumn)), lastIndex);
}

struct ParseResult {
    TScriptMap map;
    char term = ';';
    bool refused = false;
};

ParseResult ParseChecked(TSqlScriptParser& parser, const TStrings& lines, char term, bool final,
                         TScriptMap staleMap)
{
    // The map comes in holding the entries of an earlier parse: none of
    // them may survive.
    ParseResult result{std::move(staleMap), term, false};
    const std::optional<int> longLine = FirstLongLine(lines);
    try {
        parser.Parse(lines, result.term, result.map, final);
    } catch (const Exception& e) {
        result.refused = true;
        if (e.Message != unclosedToken) {
            // The only other refusal names the first line that is too long.
            FUZZ_CHECK(longLine.has_value());
            FUZZ_CHECK(e.Message == "Line " + std::to_string(*longLine + 1) + " is longer than " +
                                        std::to_string(MaxScriptColumn) + " characters");
        }
    }
    // A parse reads every line, so a long line cannot go unnoticed.
    if (longLine) FUZZ_CHECK(result.refused);
    FUZZ_CHECK(parser.Lines == &lines);
    return result;
}

void CheckMap(TSqlScriptParser& parser, const TStrings& lines, const ParseResult& parse, bool final)
{
    const TScriptMap& map = parse.map;
    for (size_t i = 0; i < map.size(); ++i) {
        const TStatementDesc& entry = map[i];
        const TScriptPosition start = entry.StartPos;
        FUZZ_CHECK(start.LineIndex >= 0 && start.LineIndex < lines.Count());
        const std::string& startLine = lines[start.LineIndex];
        FUZZ_CHECK(start.Col >= 1 && start.Col <= startLine.size());
        FUZZ_CHECK(!IsBlank(startLine[start.Col - 1u]));

        // In script order, and only the last statement may still be open.
        if (i > 0) {
            FUZZ_CHECK(!map[i - 1].EndPos.IsNone());
            FUZZ_CHECK(Before(map[i - 1].EndPos, start));
        }
        if (!entry.EndPos.IsNone()) {
            const TScriptPosition end = entry.EndPos;
            FUZZ_CHECK(end.LineIndex >= 0 && end.LineIndex < lines.Count());
            FUZZ_CHECK(end.Col <= lines[end.LineIndex].size());
            FUZZ_CHECK(!Before(end, start));
        }

        FUZZ_CHECK(entry.Kind <= TStatementKind::stBatchExecute);
        FUZZ_CHECK(entry.Kind != TStatementKind::stBatch);
        FUZZ_CHECK(entry.ObjectKind <= TObjectKind::okRole);

        // Classifying a closed statement again gives the same kinds (what it
        // answers about the body may differ with the terminator). A refused
        // parse leaves the statement whose classification raised last.
        const bool raised = parse.refused && i + 1 == map.size();
        if (!entry.EndPos.IsNone() && entry.Kind != TStatementKind::stUnchecked && !raised) {
            TStatementDesc again = entry;
            try {
                parser.ClassifyStatement(again, true);
            } catch (const Exception&) {
                FUZZ_CHECK(!"classifying a classified statement again raised");
            }
            FUZZ_CHECK(again.Kind == entry.Kind && again.ObjectKind == entry.ObjectKind);
        }
        // An open statement classifies as the end of a final parse would
        // have it: up to the end of the lines.
        if (entry.EndPos.IsNone()) {
            TStatementDesc closed = entry;
            closed.EndPos = EndOfLines(lines);
            try {
                parser.ClassifyStatement(closed, false);
            } catch (const Exception& e) {
                FUZZ_CHECK(e.Message == unclosedToken);
            }
            FUZZ_CHECK(closed.Kind != TStatementKind::stBatch &&
                       closed.Kind <= TStatementKind::stBatchExecute);
        }
    }
    // A final parse closes its last statement, unless the last line is empty.
    if (final && !parse.refused && !map.empty() && map.back().EndPos.IsNone())
        FUZZ_CHECK(lines[lines.Count() - 1].empty());
}

void CheckToken(const TSqlScriptParser& parser, const TStrings& lines, TScriptPosition token)
{
    FUZZ_CHECK(token.LineIndex >= 0 && token.LineIndex < lines.Count());
    const std::string& line = lines[token.LineIndex];
    FUZZ_CHECK(token.Col >= 1 && token.Col <= std::min<size_t>(line.size(), MaxScriptColumn));
    const size_t at = token.Col - 1u;
    const char first = line[at];
    FUZZ_CHECK(!IsBlank(first));

    std::string text;
    try {
        text = parser.GetToken(token);
    } catch (const Exception& e) {
        FUZZ_CHECK(e.Message == unclosedToken);
        FUZZ_CHECK(IsQuote(first) && line.find(first, at + 1) == std::string::npos);
        return;
    }
    // The token's text is the line's own, from the token on (inside the quotes).
    const size_t from = IsQuote(first) ? at + 1 : at;
    FUZZ_CHECK(line.compare(from, text.size(), text) == 0);

    TSqlScriptParser::StatementKindAt(line, token.Col);
    TSqlScriptParser::ObjectKindAt(line, token.Col);
}

// Walks the tokens of every statement the way the classifier and the client
// commands do: from the first word up to the statement's end (an open
// statement runs to the end of the lines).
void WalkTokens(const TSqlScriptParser& parser, const TStrings& lines, const TScriptMap& map)
{
    if (lines.Count() == 0) return;
    const TScriptPosition endOfLines = EndOfLines(lines);
    for (const TStatementDesc& entry : map) {
        const TScriptPosition limit = entry.EndPos.IsNone() ? endOfLines : entry.EndPos;
        CheckToken(parser, lines, entry.StartPos);
        TScriptPosition previous = entry.StartPos;
        for (TScriptPosition token = parser.NextToken(previous, limit); !token.IsNone();
             token = parser.NextToken(token, limit)) {
            FUZZ_CHECK(Before(previous, token));
            FUZZ_CHECK(!Before(limit, token));
            CheckToken(parser, lines, token);
            previous = token;
        }
    }
    FUZZ_CHECK(parser.NextToken(TScriptPosition{}, endOfLines).IsNone());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> split;
    for (size_t from = 0;;) {
        const size_t lf = input.find('\n', from);
        split.emplace_back(
            input.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    TStringList lines;
    if (size > 0) lines.Assign(std::move(split));

    // The caller's terminators: the component's, two that SET TERM
    // installs in real scripts, and one the input chooses.
    std::vector<char> terms = {';', '^', '!'};
    if (size > 0) terms.push_back(static_cast<char>(data[0]));

    TSqlScriptParser parser;
    TScriptMap stale(3);
    stale[1].ObjectName = "left over";
    stale[1].EndPos = MakeScriptPosition(9, 9);
    for (char term : terms) {
        ParseResult open = ParseChecked(parser, lines, term, false, stale);
        CheckMap(parser, lines, open, false);
        WalkTokens(parser, lines, open.map);
        ParseResult closed = ParseChecked(parser, lines, term, true, open.map);
        CheckMap(parser, lines, closed, true);
        WalkTokens(parser, lines, closed.map);

        // Final changes nothing but the end of an open last statement (and
        // what classifying that statement may raise).
        FUZZ_CHECK(open.term == closed.term);
        FUZZ_CHECK(closed.refused || !open.refused);
        FUZZ_CHECK(open.map.size() == closed.map.size());
        for (size_t i = 0; i + 1 < closed.map.size(); ++i)
            FUZZ_CHECK(SameEntry(open.map[i], closed.map[i]));
        if (!closed.map.empty()) {
            FUZZ_CHECK(open.map.back().StartPos == closed.map.back().StartPos);
            if (!open.map.back().EndPos.IsNone()) FUZZ_CHECK(SameEntry(open.map.back(), closed.map.back()));
        }
    }
    return 0;
}
