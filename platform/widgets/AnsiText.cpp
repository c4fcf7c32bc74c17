/*
 * Converts between code page 1252 and UTF-16 one unit at a time, both ways through the same
 * 32-entry table; outside 0x80 to 0x9F a byte and its code unit have the same value.
 */
#include "AnsiText.h"

#include <array>

namespace {
// 0x80 to 0x9F; the rest of the code page is ISO 8859-1. Unassigned codes
// map to themselves, as Windows maps them.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString FromAnsi(std::string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        // char may be signed, so it is widened as unsigned before it is compared or used as an
        // index.
        auto byte = static_cast<unsigned char>(c);
        result += QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t{byte});
    }
    return result;
}

std::string ToAnsi(const QString& text)
{
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        char16_t code = ch.unicode();
        if (code < 0x80 || (code >= 0xA0 && code < 0x100)) {
            result += static_cast<char>(code);
            continue;
        }
        char mapped = '?';
        for (size_t i = 0; i < high.size(); ++i)
            if (high[i] == code) mapped = static_cast<char>(0x80 + i);
        result += mapped;
    }
    return result;
}
