// Runs a command as a user runs it from a shell, for the tests of the
// project's command-line tools.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct CommandRun {
    std::string output;  // standard output and standard error together
    int status;          // the exit status, or -1 when it did not exit
};

inline CommandRun RunCommand(const std::string& command)
{
    CommandRun run{"", -1};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
