// The user's own folders, where the stand-ins keep what Windows keeps in a
// user's profile (the drive letters, the tool's settings). A folder that
// other users share never stands in for them: without a home folder there
// is no user folder, and the caller learns why.
#pragma once

#include "Exceptions.h"

#include <string>

// No home folder can be found, or a user folder cannot be created.
class EUserFolderError : public Exception {
public:
    using Exception::Exception;
};

// $HOME when it names an absolute folder, else the home folder that the
// user database gives the effective user. Raises EUserFolderError when
// neither does.
std::string HomeFolder();

// $XDG_DATA_HOME when absolute, else the home folder's .local/share.
std::string UserDataFolder();
// $XDG_CONFIG_HOME when absolute, else the home folder's .config.
std::string UserConfigFolder();

// Creates the folder and every missing folder above it, each new one
// readable, writable and searchable by its owner only; folders that exist
// are left as they are. Raises EUserFolderError naming the folder that
// cannot be created, with the system's text.
void CreateUserFolder(const std::string& path);
