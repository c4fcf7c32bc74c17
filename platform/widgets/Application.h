// The application object: the title, the forms it owns, the message loop,
// and the default error box for exceptions that leave an event handler.
#pragma once

#include "Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class TForm;

// The program file's name without its folder and without everything from
// its first "." on, every character after the first in lower case.
std::string TitleFromFileName(const std::string& fileName);

// The default error box's text: "." appended when the message is not empty
// and its last character has a higher code than ".".
std::string ErrorBoxText(const std::string& message);

class TApplication : public TComponent {
public:
    // Starts the widget system for the program named by argv[0]; nothing
    // else of the command line is read.
    TApplication(int argc, char** argv);
    // Frees the forms, then ends the widget system.
    ~TApplication() override;

    void Initialize() {}

    // Creates a form that the application owns; the first one is the main
    // form, whose closing ends the message loop.
    template <typename T> void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!mainForm_) mainForm_ = reference;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    void Terminate();

    // From the program file's name (TitleFromFileName).
    const std::string& Title() const { return title_; }

    // Inside a catch block: shows the exception being handled in the
    // default error box, unless it is a silent abort.
    void HandleException();
    // The default error box: modal, the title as caption, the error icon,
    // one OK button.
    void ShowException(const std::string& message);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    int argc_ = 1;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> qt_;
    std::string title_;
    TForm* mainForm_ = nullptr;
};

extern TApplication* Application;

// Runs an event handler the way the message loop does: an exception that
// leaves it goes to the application's default error box. Qt cannot carry
// exceptions through its own frames, so every handler is called this way.
template <typename F> void CallHandler(F&& handler)
{
    try {
        handler();
    } catch (...) {
        if (!Application) throw;
        Application->HandleException();
    }
}
