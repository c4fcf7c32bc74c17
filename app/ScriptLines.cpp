/*
 * Cuts the text in one pass and hands over the finished lines together.
 */
#include "ScriptLines.h"

#include <string>
#include <vector>

void LoadScriptLines(std::string_view text, TStrings& lines)
{
    std::vector<std::string> split;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end;
        if (end == std::string_view::npos)
            stop = end = text.size();
        else if (end > start && text[end - 1] == '\r')
            stop = end - 1;
        split.emplace_back(text.substr(start, stop - start));
        // Without a final LF this passes the end and stops the loop; "a\r\n\nb" gives "a", "" and
        // "b".
        start = end + 1;
    }
    lines.Assign(std::move(split));
}
