// Windows' file operations, over the drive letters of DriveLetters.h.
#pragma once

#include <cstdint>
#include <string>

class TReadOnlyMemoryStream;

// Whether a file of that name exists; a folder does not count, nor a name
// on a drive that has no folder (the user has no home folder).
bool FileExists(const std::string& fileName);

// Deletes a file; false when it cannot (a missing file, a folder, no right,
// no folder for its drive).
bool DeleteFile(const std::string& fileName);

// Creates a new file of that name, opened for writing and shared with no
// one, writes the bytes to it in one write and closes it. Raises
// EFCreateError (naming the file as given) when the file cannot be created,
// an existing entry of that name included, EUserFolderError when its drive
// has no folder, and EWriteError ("Stream write
// error") when fewer bytes are written; then no partial file is left.
void WriteNewFile(const std::string& fileName, const void* data, int64_t size);
// The stream's whole content, straight from its memory.
void WriteNewFile(const std::string& fileName, TReadOnlyMemoryStream& stream);
