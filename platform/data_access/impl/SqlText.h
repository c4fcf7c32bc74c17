// What the layer reads in a statement's text itself: its parameters and
// whether it is DDL. One scanner knows the text's lexical rules: string
// literals, double-quoted identifiers and both kinds of comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fb {

struct StatementText {
    // The text as the server gets it: every parameter replaced by "?".
    std::string serverText;
    // One name per parameter occurrence, in text order.
    std::vector<std::string> names;
    // Where each of those occurrences stands in the text it was found in:
    // the marker's first byte and its length, the ':' or '?' included.
    struct Span {
        size_t offset;
        size_t length;
    };
    std::vector<Span> spans;
};

// Parameters are ":NAME", ":"Quoted Name"" and "?NAME" or a bare "?",
// outside literals, quoted identifiers and comments. Unquoted names come
// in upper case (ASCII only); quoted names keep their case, a doubled
// quote inside standing for one. In an EXECUTE BLOCK only its input list
// holds parameters: from the list's end on, the text stays as written.
StatementText FindParameters(std::string_view text);

// The server reads a statement text only up to its first NUL byte, so a
// text holding one would run cut short: refuses it with an EClientError
// (ceNulInStatement) whose message, after `prefix`, names the byte's line
// and column, both counted from 1.
void RefuseNulBytes(std::string_view text, const std::string& prefix);

// Whether the first word after blanks and comments is ALTER, CREATE,
// COMMENT, DROP, DECLARE or RECREATE, or SET followed by GENERATOR.
bool IsDDLText(std::string_view text);

} // namespace fb
