/*
 * Owns the Qt application object, runs its message loop and turns stray exceptions into an error
 * box. Event delivery is wrapped in CallHandler, which passes what it catches to the global
 * Application; HandleException then rethrows it to learn its type and shows its message.
 */
#include "Application.h"

#include "Exceptions.h"
#include "Forms.h"
#include "MessageBoxes.h"

#include <QApplication>

#include <cctype>

TApplication* Application = nullptr;

namespace {
// The message loop's own net: an exception that a handler did not route
// through CallHandler still reaches the default error box.
class TQtApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool result = false;
        // When a handler throws, result stays false and Qt is told that the event was not handled.
        CallHandler([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};
} // namespace

std::string TitleFromFileName(const std::string& fileName)
{
    size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // The cut is at the first dot, not the last: "/opt/MYTOOL.v2.bin" gives "Mytool".
    name = name.substr(0, name.find('.'));
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

std::string ErrorBoxText(const std::string& message)
{
    // "." is 0x2E, so "Failed" gains a full stop while "Failed!" does not, "!" being 0x21. The
    // unsigned cast makes bytes from 0x80 up count as higher.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

TApplication::TApplication(int argc, char** argv) : TComponent(nullptr)
{
    // Qt keeps references to argc and argv for its whole life, so both are members, declared
    // before qt_ and thus destroyed after it.
    argv_.push_back(argc > 0 ? argv[0] : const_cast<char*>("Project1"));
    argv_.push_back(nullptr);
    qt_ = std::make_unique<TQtApplication>(argc_, argv_.data());
    // Closing the main form ends the loop, not the last window closed.
    qt_->setQuitOnLastWindowClosed(false);
    title_ = TitleFromFileName(QCoreApplication::applicationFilePath().toStdString());
    Application = this;
}

TApplication::~TApplication()
{
    BeginDestruction();
    // The forms' widgets must go while the widget system still stands.
    while (!Components().empty())
        delete Components().back();
    qt_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    // Forgets a main form that is freed early, so Run and MainForm do not use a dangling pointer.
    if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
    TComponent::Notification(component, operation);
}

void TApplication::Run()
{
    if (mainForm_) mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::HandleException()
{
    try {
        // Rethrows the current exception, so this may be called only while one is being handled.
        // EAbort is caught first and ends silently.
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ShowException(error.Message);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown exception");
    }
}

void TApplication::ShowException(const std::string& message)
{
    ShowMessageBox(
        {.Caption = title_, .Text = ErrorBoxText(message), .Icon = TMsgIcon::Error, .Buttons = {"OK"}});
}
