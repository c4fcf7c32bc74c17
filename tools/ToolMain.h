// What the command-line tools share: reading the script file they are given
// and a last net under main, so that a file that cannot be read, or any
// exception that nothing else caught, ends the tool with a message and
// status 2 rather than an abort.
#pragma once

#include "Exceptions.h"
#include "StringList.h"

#include <cstdio>
#include <exception>

// False, after saying why on standard error, when the file cannot be read.
inline bool LoadScriptFile(const char* tool, const char* fileName, TStrings& lines)
{
    try {
        lines.LoadFromFile(fileName);
        return true;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.Message.c_str());
    } catch (const std::exception& e) {
        // Should the library's own error slip out, the file is named all the same.
        std::fprintf(stderr, "%s: cannot read \"%s\": %s\n", tool, fileName, e.what());
    }
    return false;
}

// Runs a tool's body; an exception that leaves it is reported and gives 2.
template <typename Body> int RunTool(const char* tool, Body body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: an exception of no known kind\n", tool);
    }
    return 2;
}
