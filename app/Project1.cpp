// The program: the application object, its one window, the message loop.
#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    Application->Initialize();
    try {
        Application->CreateForm(Form1);
    } catch (...) {
        // A window that cannot be made (a user without a home folder for
        // its settings) is shown in the default error box, and ends the program.
        Application->HandleException();
        return 1;
    }
    Application->Run();
    return 0;
}
