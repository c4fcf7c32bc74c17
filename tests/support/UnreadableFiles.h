// Files that a tool is given and cannot read, for the tests of the tools:
// a folder, a file without read permission, a file whose reading fails and
// a file that has vanished. Each comes with the system's text that the
// tool's message must carry besides the file's name.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct UnreadableFile {
    std::string kind;
    std::string path;
    std::string systemText;
};

class UnreadableFiles {
public:
    UnreadableFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "unreadable-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());

        std::filesystem::create_directory(folder_ + "/folder.sql");
        std::ofstream(folder_ + "/locked.sql") << "COMMIT;\n";
        ::chmod((folder_ + "/locked.sql").c_str(), 0);
        std::filesystem::create_symlink(folder_ + "/gone.sql", folder_ + "/vanished.sql");

        files_ = {
            {"a folder", folder_ + "/folder.sql", "Is a directory"},
            {"no read permission", folder_ + "/locked.sql", "Permission denied"},
            // Opens, but every read fails: no address 0 in the reader's memory.
            {"a failing read", "/proc/self/mem", "Input/output error"},
            {"a vanished file", folder_ + "/vanished.sql", "No such file or directory"},
        };
    }
    ~UnreadableFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    UnreadableFiles(const UnreadableFiles&) = delete;
    UnreadableFiles& operator=(const UnreadableFiles&) = delete;

    const std::vector<UnreadableFile>& Files() const { return files_; }

    // A command line that runs the command bound by file permissions: root
    // reads any file, so as root the command runs without the capabilities
    // that override them (still root, so it reaches the build tree).
    static std::string BoundByPermissions(const std::string& command)
    {
        if (::geteuid() != 0) return command;
        return "setpriv --bounding-set=-dac_override,-dac_read_search " + command;
    }

private:
    std::string folder_;
    std::vector<UnreadableFile> files_;
};
