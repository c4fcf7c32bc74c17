// The run-time library's exception classes: one root that carries a message,
// and the few descendants whose callers tell them apart.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A silent abort: the application's default error box does not show it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Text-file reading failed (the INPUT command reads script files with it).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file "%s". %s": the file's full path and the system's text.
class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& fileName, int systemError);
};

// "Cannot create file "%s". %s": the name as given and the system's text.
class EFCreateError : public EStreamError {
public:
    EFCreateError(const std::string& fileName, int systemError);
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
    // "Cannot read file "%s". %s": the name as given and the system's text.
    static EReadError ForFile(const std::string& fileName, int systemError);
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The system's text for an error number, as the platform words it: a
// sentence ending in a full stop.
std::string SysErrorMessage(int systemError);

// Converts a decimal integer the way the platform does: optional blanks
// before, an optional sign, decimal digits or "$"/"0x" hexadecimal, nothing
// after; anything else raises "'%s' is not a valid integer value".
int StrToInt(const std::string& text);
