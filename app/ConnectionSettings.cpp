/*
 * Finds, creates and reads the per-user connection file. ReadConnectionSettings asks for the file
 * name first, has the file written when it is absent, then reads it with the struct's defaults as
 * fallbacks, so a failed creation still ends in usable settings. An overriding name is kept for
 * the whole process and counts from the next read on.
 */
#include "ConnectionSettings.h"

#include "UserFolders.h"

#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string& OverriddenFileName()
{
    static std::string fileName;
    return fileName;
}

void CreateWithDefaults(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    try {
        // A bare name or one directly under the root, such as "/connection.ini" (slash at 0), has
        // no folder to create.
        if (slash != std::string::npos && slash > 0) CreateUserFolder(fileName.substr(0, slash));
    } catch (const EUserFolderError&) {
        return; // no file: the defaults serve
    }
    // Exclusive: a file that appeared meanwhile is left as it is.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const TConnectionSettings defaults;
    // The values are written unescaped, so a default holding a comma, semicolon or backslash would
    // come back from QSettings changed.
    const std::string text = "; The connection settings of Relatorio inicial.\n"
                             "[connection]\n"
                             "user_name=" +
                             defaults.UserName +
                             "\n"
                             "password=" +
                             defaults.Password + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short or failed write removes the file, so the next start creates it afresh instead of
    // reading half of it.
    if (written != static_cast<ssize_t>(text.size())) ::unlink(fileName.c_str());
}
} // namespace

std::string ConnectionSettingsFileName()
{
    if (!OverriddenFileName().empty()) return OverriddenFileName();
    return UserConfigFolder() + "/relatorio-inicial/connection.ini";
}

void SetConnectionSettingsFileName(std::string fileName)
{
    OverriddenFileName() = std::move(fileName);
}

TConnectionSettings ReadConnectionSettings()
{
    const std::string fileName = ConnectionSettingsFileName();
    if (!QFileInfo::exists(QString::fromStdString(fileName))) CreateWithDefaults(fileName);

    TConnectionSettings settings;
    QSettings file(QString::fromStdString(fileName), QSettings::IniFormat);
    // The file is UTF-8 text, and the server compares the name and password
    // as the bytes it was given them in.
    settings.UserName = file.value("connection/user_name", QString::fromStdString(settings.UserName))
                            .toString()
                            .toStdString();
    settings.Password =
        file.value("connection/password", QString::fromStdString(settings.Password)).toString().toStdString();
    return settings;
}
