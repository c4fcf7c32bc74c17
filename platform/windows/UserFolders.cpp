/*
 * Finds the user's home, data and config folders and creates missing ones. An environment value
 * that is unset, empty or relative counts as absent, and UserFolder asks HomeFolder only then, so
 * a usable XDG variable works even where no home folder can be found. Nothing is cached: each call
 * reads the environment again.
 */
#include "UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {
// An environment variable that names an absolute path; the base directory
// conventions ignore a relative one.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

std::string HomeFromUserDatabase()
{
    const uid_t uid = ::geteuid();
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    // getpwuid_r returns its error number instead of setting errno. ERANGE means the buffer is too
    // small, so it doubles until the entry fits; an unknown user is error 0 with found left null.
    while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    const std::string who = "HOME is not set and the user database ";
    if (error != 0)
        throw EUserFolderError("No home folder: " + who + "cannot be read for user " + std::to_string(uid) +
                               ": " + SysErrorMessage(error));
    if (!found)
        throw EUserFolderError("No home folder: " + who + "has no entry for user " + std::to_string(uid) +
                               ".");
    if (!entry.pw_dir || entry.pw_dir[0] != '/')
        throw EUserFolderError("No home folder: " + who + "gives user " + std::string(entry.pw_name) +
                               " no home folder.");
    // pw_dir points into buffer, so the result must be a copy made before buffer is destroyed.
    return entry.pw_dir;
}

std::string UserFolder(const char* variable, const char* underHome)
{
    std::string folder = AbsoluteFromEnvironment(variable);
    return folder.empty() ? HomeFolder() + underHome : folder;
}
} // namespace

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    return home.empty() ? HomeFromUserDatabase() : home;
}

std::string UserDataFolder()
{
    return UserFolder("XDG_DATA_HOME", "/.local/share");
}

std::string UserConfigFolder()
{
    return UserFolder("XDG_CONFIG_HOME", "/.config");
}

void CreateUserFolder(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) == 0) return;
    const size_t slash = path.find_last_of('/');
    // mkdir makes one level only, so parents come first: for /a/b/c with only /a present, the
    // calls recurse up to /a, then make /a/b and last /a/b/c.
    if (slash != std::string::npos && slash > 0) CreateUserFolder(path.substr(0, slash));
    // Another opener may have made it meanwhile; that is no failure.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw EUserFolderError("Cannot create the folder \"" + path + "\". " + SysErrorMessage(errno));
}
