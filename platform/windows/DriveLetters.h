// Drive letters on a system that has none: every drive is a folder of the
// user's, and names under it are matched without regard to case, the way
// Windows matches them, with backslashes or slashes between the parts.
#pragma once

#include <string>

// The folder that stands for a drive (the letter in either case). Unless
// set, drive X is relatorio-inicial/drive_x in the user's data folder
// (UserFolders.h: $XDG_DATA_HOME, else ~/.local/share, the home folder taken
// from the user database when HOME is not set). Raises EUserFolderError when
// the user has no home folder.
std::string DriveRoot(char letter);
// An empty folder restores the default.
void SetDriveRoot(char letter, std::string folder);

// "c:\Dir\file.LOB" becomes the drive's folder followed by the parts, each
// part spelt as an existing entry whose name differs only in case, or as
// written when there is none. The drive's folder is created on first use,
// with every folder above it that is missing, owner-only; EUserFolderError
// when it cannot be. Names without a drive letter are returned unchanged.
std::string ResolveDriveName(const std::string& fileName);

// Whether a name begins with a drive letter and a colon.
bool HasDriveLetter(const std::string& fileName);
