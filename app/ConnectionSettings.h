// The tool's two connection settings, the user name and the password, kept
// in a per-user settings file that only its owner may read.
#pragma once

#include <string>

struct TConnectionSettings {
    std::string UserName = "SYSDBA";
    std::string Password = "quillbrow";
};

// $XDG_CONFIG_HOME/relatorio-inicial/connection.ini (~/.config/... without
// it), unless another file has been set.
std::string ConnectionSettingsFileName();
// An empty name restores the default.
void SetConnectionSettingsFileName(std::string fileName);

// Reads the settings; a missing file is first created with the defaults,
// readable and writable by its owner only. A setting the file lacks, or a
// file that cannot be read or created, gives the default.
TConnectionSettings ReadConnectionSettings();
