#include "ConnectionSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {
std::string& OverriddenFileName()
{
    static std::string fileName;
    return fileName;
}

void CreateWithDefaults(const std::string& fileName)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    // Exclusive: a file that appeared meanwhile is left as it is.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const TConnectionSettings defaults;
    const std::string text = "; The connection settings of Relatorio inicial.\n"
                             "[connection]\n"
                             "user_name=" +
                             defaults.UserName +
                             "\n"
                             "password=" +
                             defaults.Password + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) ::unlink(fileName.c_str());
}
} // namespace

std::string ConnectionSettingsFileName()
{
    if (!OverriddenFileName().empty()) return OverriddenFileName();
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/relatorio-inicial/connection.ini")
        .toStdString();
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
