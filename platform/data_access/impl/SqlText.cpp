#include "SqlText.h"

#include "DatabaseErrors.h"

#include <algorithm>
#include <array>

namespace fb {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The end of a quoted run that starts at `start` (a ' or a "), a doubled
// quote standing for one; the text's end when it never closes.
size_t QuotedEnd(std::string_view text, size_t start, bool* closed = nullptr)
{
    const char quote = text[start];
    if (closed) *closed = true;
    for (size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] != quote) continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    if (closed) *closed = false;
    return text.size();
}

// The end of a q'<x>...<x>' literal (the server's alternative quoting, whose
// text may hold quotes) that starts at `start`, or `start` when none does.
// An opening bracket closes with its mirror. As in the server's lexer, a
// closing character that no quote follows is passed over together with the
// character after it.
size_t QLiteralEnd(std::string_view text, size_t start)
{
    if (start + 4 >= text.size() || text[start + 1] != '\'') return start;
    char close = text[start + 2];
    switch (close) {
    case '(':
        close = ')';
        break;
    case '{':
        close = '}';
        break;
    case '[':
        close = ']';
        break;
    case '<':
        close = '>';
        break;
    default:
        break;
    }
    for (size_t i = start + 3; i + 1 < text.size(); ++i)
        if (text[i] == close && text[++i] == '\'') return i + 1;
    return start;
}

// The end of a comment that starts at `start`, or `start` when none does.
size_t CommentEnd(std::string_view text, size_t start)
{
    if (text.substr(start, 2) == "--") {
        const size_t end = text.find_first_of("\r\n", start);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (text.substr(start, 2) == "/*") {
        const size_t end = text.find("*/", start + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return start;
}

// The end of the literal, quoted name or comment that starts at `i`, or `i`
// when none does: text that holds no parameter and no bracket.
size_t UnreadEnd(std::string_view text, size_t i)
{
    const char c = text[i];
    if ((c == 'q' || c == 'Q') && (i == 0 || !IsNameChar(text[i - 1])))
        if (const size_t end = QLiteralEnd(text, i); end != i) return end;
    if (c == '\'' || c == '"') return QuotedEnd(text, i);
    return CommentEnd(text, i);
}

size_t SkipBlanksAndComments(std::string_view text, size_t i)
{
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const size_t end = CommentEnd(text, i);
        if (end == i) break;
        i = end;
    }
    return i;
}

// Whether `word` (upper case) stands at `i` as a whole word; the word ends
// at the text's end or at a blank, a quote, a bracket, a comment's start
// or a terminator.
bool WordAt(std::string_view text, size_t i, std::string_view word)
{
    if (text.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Upper(text[i + k]) != word[k]) return false;
    const size_t after = i + word.size();
    if (after == text.size()) return true;
    const char c = text[after];
    return IsBlank(c) || c == '"' || c == '(' || c == '-' || c == '/' || c == ';';
}

// Where the text's parameters can stand: the whole text, except in an
// EXECUTE BLOCK. There the parameters are those of its input list, and
// everything after that list (RETURNS, AS and the body, whose ":name" are the
// block's own variables) belongs to the block. The end of the list, or where
// it would open when there is none.
size_t ParameterScopeEnd(std::string_view text)
{
    const size_t execute = SkipBlanksAndComments(text, 0);
    if (execute == text.size() || !WordAt(text, execute, "EXECUTE")) return text.size();
    const size_t block = SkipBlanksAndComments(text, execute + 7);
    if (block == text.size() || !WordAt(text, block, "BLOCK")) return text.size();
    const size_t open = SkipBlanksAndComments(text, block + 5);
    if (open == text.size() || text[open] != '(') return open;
    int depth = 0;
    for (size_t i = open; i < text.size();) {
        const char c = text[i];
        if (const size_t end = UnreadEnd(text, i); end != i) {
            i = end;
            continue;
        }
        ++i;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return i;
    }
    return text.size();
}

} // namespace

StatementText FindParameters(std::string_view text)
{
    StatementText result;
    std::string& out = result.serverText;
    out.reserve(text.size());
    const size_t scopeEnd = ParameterScopeEnd(text);
    size_t i = 0;
    while (i < scopeEnd) {
        const char c = text[i];
        if (const size_t end = UnreadEnd(text, i); end != i) {
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        const bool colon = c == ':';
        if (colon && i + 1 < text.size() && text[i + 1] == '"') {
            bool closed = false;
            const size_t end = QuotedEnd(text, i + 1, &closed);
            if (closed) {
                std::string name;
                for (size_t k = i + 2; k < end - 1; ++k) {
                    name += text[k];
                    if (text[k] == '"') ++k;
                }
                result.names.push_back(std::move(name));
                result.spans.push_back({i, end - i});
                out += '?';
                i = end;
                continue;
            }
        }
        if (c == '?' || (colon && i + 1 < text.size() && IsNameChar(text[i + 1]))) {
            std::string name;
            size_t k = i + 1;
            for (; k < text.size() && IsNameChar(text[k]); ++k)
                name += Upper(text[k]);
            result.names.push_back(std::move(name));
            result.spans.push_back({i, k - i});
            out += '?';
            i = k;
            continue;
        }
        out += c;
        ++i;
    }
    out.append(text.substr(i));
    return result;
}

void RefuseNulBytes(std::string_view text, const std::string& prefix)
{
    const size_t at = text.find('\0');
    if (at == std::string_view::npos) return;
    const std::string_view before = text.substr(0, at);
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    const size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    throw EClientError(prefix + "The statement holds a NUL byte at line " + std::to_string(line) +
                           ", column " + std::to_string(column) + ".",
                       ceNulInStatement);
}

bool IsDDLText(std::string_view text)
{
    static constexpr std::array<std::string_view, 6> words = {"ALTER", "CREATE",  "COMMENT",
                                                              "DROP",  "DECLARE", "RECREATE"};
    const size_t start = SkipBlanksAndComments(text, 0);
    if (start == text.size()) return false;
    for (std::string_view word : words)
        if (WordAt(text, start, word)) return true;
    if (!WordAt(text, start, "SET")) return false;
    return WordAt(text, SkipBlanksAndComments(text, start + 3), "GENERATOR");
}

} // namespace fb
