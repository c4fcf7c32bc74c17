// A user's environment as the tests need it: variables set or unset for the
// life of an object, and a user whom the user database does not know.
#pragma once

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

// Sets (a value) or unsets (none) each variable; the destructor restores them.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Put(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            Put(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Put(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// No HOME and no XDG base folders: the user folders must come from elsewhere.
inline std::map<std::string, std::optional<std::string>> WithoutHomeVariables()
{
    return {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}};
}

// The home folder that the user database gives the effective user.
inline std::string HomeInUserDatabase()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Taking a user id that the user database lacks needs root; the tests that
// need one skip otherwise.
inline bool CanBecomeAnUnknownUser()
{
    return ::geteuid() == 0;
}

// Runs body in a child process as a user id that the user database lacks,
// with no HOME or XDG variables, and returns what body returned, or
// "raised: " and the message of what it raised.
inline std::string AsUnknownUser(const std::function<std::string()>& body)
{
    uid_t uid = 4000000;
    while (::getpwuid(uid))
        ++uid;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result;
        ScopedEnvironment environment(WithoutHomeVariables());
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            result = "cannot become user " + std::to_string(uid);
        } else {
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("raised: ") + e.what();
            }
        }
        ssize_t written = ::write(pipeEnds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the child process failed: " << result;
    return result;
}

// How the refusal that such a user gets begins.
inline constexpr const char* noHomeFolder =
    "No home folder: HOME is not set and the user database has no entry for user ";
