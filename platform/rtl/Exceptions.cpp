/*
 * Words the messages of the file exceptions and turns text into 32-bit integers. The file
 * exceptions join a fixed opening, the file name and SysErrorMessage's sentence for the error
 * number; only EFOpenError expands the name through FullPath first. StrToInt stands apart from
 * these and raises EConvertError for text it cannot take.
 */
#include "Exceptions.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

std::string SysErrorMessage(int systemError)
{
    // What Windows says of a sharing violation, for the share modes our
    // file streams emulate.
    if (systemError == EWOULDBLOCK) return "The process cannot access the file because it is being used by another process.";
    std::string text = std::strerror(systemError);
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

namespace {
std::string FullPath(const std::string& fileName)
{
    // A Windows path with its drive letter is already full.
    if (fileName.size() >= 3 && std::isalpha(static_cast<unsigned char>(fileName[0])) && fileName[1] == ':' &&
        (fileName[2] == '\\' || fileName[2] == '/'))
        return fileName;
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so the name as given can still
    // go into the message.
    auto path = std::filesystem::absolute(fileName, error);
    return error ? fileName : path.lexically_normal().string();
}
} // namespace

EFOpenError::EFOpenError(const std::string& fileName, int systemError)
    : EStreamError("Cannot open file \"" + FullPath(fileName) + "\". " + SysErrorMessage(systemError))
{
}

EReadError EReadError::ForFile(const std::string& fileName, int systemError)
{
    return EReadError("Cannot read file \"" + fileName + "\". " + SysErrorMessage(systemError));
}

EFCreateError::EFCreateError(const std::string& fileName, int systemError)
    : EStreamError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(systemError))
{
}

int StrToInt(const std::string& text)
{
    auto fail = [&]() -> int { throw EConvertError("'" + text + "' is not a valid integer value"); };

    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';

    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or the base prefix, as in "", "-" or "0x", is refused.
    if (i == text.size()) return fail();

    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail();
        value = value * base + digit;
        // The limit is one above INT32_MAX so that "-2147483648" gets through; the same digits
        // without the minus fail the check after the loop. Stopping here also keeps long input
        // from overflowing the 64-bit value.
        if (value > int64_t{INT32_MAX} + 1) return fail();
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return fail();
    return static_cast<int>(value);
}
