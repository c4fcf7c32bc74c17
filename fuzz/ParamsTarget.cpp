// Fuzz target for the statement text's parameter finder. The input is one
// statement's text. Every parameter the finder reports must stand outside
// literals, quoted names and comments, as the server reads them (decided by
// a scanner of its own below, so that the two do not share a mistake), and
// the text the server gets must be the input with exactly the reported
// markers replaced by "?". The finder need not report every marker: text it
// leaves alone (an EXECUTE BLOCK's body) reaches the server unchanged.
#include "FuzzCheck.h"

#include "impl/SqlText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// For each byte, whether the server reads it as code: not inside a string
// literal, a quoted name or a comment. The server's lexer: '...' and "..."
// (a doubled quote closes and at once reopens, which marks the same bytes);
// q'<x>...<x>' with (), {}, [] and <> paired; "--" up to CR or LF (a lone CR
// ends it on the server too); "/*" up to the next "*/" after it. A q right after a parameter marker is the
// marker's name, not a literal.
std::vector<bool> CodeBytes(std::string_view text)
{
    const size_t n = text.size();
    std::vector<bool> code(n, false);
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if ((c == 'q' || c == 'Q') && i + 4 < n && text[i + 1] == '\'' &&
            (i == 0 || (!IsNameChar(text[i - 1]) && text[i - 1] != ':' && text[i - 1] != '?'))) {
            char close = text[i + 2];
            if (close == '(')
                close = ')';
            else if (close == '{')
                close = '}';
            else if (close == '[')
                close = ']';
            else if (close == '<')
                close = '>';
            // The server's scan: a closing character not followed by the
            // quote also steps over the character after it.
            size_t end = 0;
            for (size_t p = i + 3; p + 1 < n; ++p) {
                if (text[p] == close && text[++p] == '\'') {
                    end = p + 1;
                    break;
                }
            }
            if (end != 0) {
                i = end;
                continue;
            }
        }
        if (c == '\'' || c == '"') {
            const size_t close = text.find(c, i + 1);
            i = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            const size_t lf = text.find_first_of("\r\n", i + 2);
            i = lf == std::string_view::npos ? n : lf + 1;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
            continue;
        }
        code[i++] = true;
    }
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const fb::StatementText found = fb::FindParameters(text);
    FUZZ_CHECK(found.names.size() == found.spans.size());

    const std::vector<bool> code = CodeBytes(text);
    std::string rebuilt;
    size_t from = 0;
    for (size_t k = 0; k < found.spans.size(); ++k) {
        const fb::StatementText::Span span = found.spans[k];
        FUZZ_CHECK(span.offset >= from && span.length >= 1 && span.length <= size - span.offset);
        const std::string_view marker = text.substr(span.offset, span.length);
        FUZZ_CHECK(code[span.offset]);
        FUZZ_CHECK(marker[0] == ':' || marker[0] == '?');

        // The name is the marker's own text: a quoted name without its
        // quotes (a doubled quote standing for one), any other in upper case.
        std::string name;
        if (marker.size() >= 3 && marker[0] == ':' && marker[1] == '"') {
            FUZZ_CHECK(marker.back() == '"');
            for (size_t i = 2; i + 1 < marker.size(); ++i) {
                name += marker[i];
                if (marker[i] == '"') FUZZ_CHECK(marker[++i] == '"');
            }
        } else {
            for (size_t i = 1; i < marker.size(); ++i) {
                FUZZ_CHECK(IsNameChar(marker[i]) && code[span.offset + i]);
                name += Upper(marker[i]);
            }
            FUZZ_CHECK(marker[0] == '?' || !name.empty());
            // The whole name goes, or the server would read what is left.
            FUZZ_CHECK(span.offset + span.length == size || !IsNameChar(text[span.offset + span.length]));
        }
        FUZZ_CHECK(found.names[k] == name);

        rebuilt.append(text.substr(from, span.offset - from));
        rebuilt += '?';
        from = span.offset + span.length;
    }
    rebuilt.append(text.substr(from));
    FUZZ_CHECK(found.serverText == rebuilt);
    return 0;
}
