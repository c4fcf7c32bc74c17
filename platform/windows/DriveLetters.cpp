#include "DriveLetters.h"

#include "Streams.h"
#include "UserFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <map>
#include <strings.h>

namespace {
std::map<char, std::string>& Roots()
{
    static std::map<char, std::string> roots;
    return roots;
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string DefaultRoot(char letter)
{
    return UserDataFolder() + "/relatorio-inicial/drive_" + std::string(1, letter);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` that `part` names without regard to case: the exact
// spelling when it exists, else the first of the others in name order (so
// that the choice does not depend on the directory's order).
std::string MatchPart(const std::string& folder, const std::string& part)
{
    if (part == "." || part == ".." || Exists(folder + "/" + part)) return part;
    std::string match;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() == part.size() && ::strcasecmp(name.c_str(), part.c_str()) == 0 &&
                (match.empty() || name < match))
                match = name;
        }
        ::closedir(dir);
    }
    return match.empty() ? part : match;
}

// Installed when this layer is linked in: from then on the run-time
// library's file streams know the drive letters too.
const bool installed = [] {
    SetFileNameResolver(ResolveDriveName);
    return true;
}();
} // namespace

std::string DriveRoot(char letter)
{
    letter = Lower(letter);
    auto it = Roots().find(letter);
    return it != Roots().end() ? it->second : DefaultRoot(letter);
}

void SetDriveRoot(char letter, std::string folder)
{
    letter = Lower(letter);
    if (folder.empty())
        Roots().erase(letter);
    else
        Roots()[letter] = std::move(folder);
}

bool HasDriveLetter(const std::string& fileName)
{
    return fileName.size() >= 2 && std::isalpha(static_cast<unsigned char>(fileName[0])) &&
           fileName[1] == ':';
}

std::string ResolveDriveName(const std::string& fileName)
{
    (void)installed;
    if (!HasDriveLetter(fileName)) return fileName;

    std::string path = DriveRoot(fileName[0]);
    CreateUserFolder(path);

    size_t i = 2;
    while (i < fileName.size()) {
        size_t end = fileName.find_first_of("\\/", i);
        if (end == std::string::npos) end = fileName.size();
        if (end > i) path += "/" + MatchPart(path, fileName.substr(i, end - i));
        i = end + 1;
    }
    return path;
}
