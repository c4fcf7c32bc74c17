// The tool's two connection settings, the user name and the password, kept
// in a per-user settings file that only its owner may read.
#pragma once

#include <string>

struct TConnectionSettings {
    std::string UserName = "SYSDBA";
    std::string Password = "quillbrow";
};

// relatorio-inicial/connection.ini in the user's settings folder
// (UserFolders.h: $XDG_CONFIG_HOME, else ~/.config, the home folder taken
// from the user database when HOME is not set), unless another file has
// been set. Raises EUserFolderError when the user has no home folder.
std::string ConnectionSettingsFileName();
// An empty name restores the default.
void SetConnectionSettingsFileName(std::string fileName);

// Reads the settings; a missing file is first created with the defaults,
// readable and writable by its owner only, in folders that only the owner
// may enter. A setting the file lacks, or a file that cannot be read or
// created, gives the default; a user without a home folder gets
// EUserFolderError.
TConnectionSettings ReadConnectionSettings();
