// One seeding run through the window, as the operator starts it: the
// window with the program's own script and archive, the fields set, one
// click on "Executar", timed to "Processo concluido..."; and the memory the
// run takes above the idle window. Run by hand (bench/window_vs_isql.sh).
//
//   seed-window-bench [--without-log] SERVER DATABASE USER PASSWORD
//
// --without-log takes the window's statement handler away, to tell the log
// box's share of the run's time from the rest (not the operator's run).
//
// Prints "seconds S", "idle_rss_kib N", "peak_hwm_kib N" and
// "peak_above_idle_kib N"; exits 1 when the run did not end cleanly.
#include "Application.h"
#include "ConnectionSettings.h"
#include "DriveLetters.h"
#include "MessageBoxes.h"
#include "SqlScripter.h"
#include "Unit1.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
long StatusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field) + 1, nullptr, 10);
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    const bool withoutLog = argc > 1 && std::strcmp(argv[1], "--without-log") == 0;
    char** args = argv + (withoutLog ? 1 : 0);
    if (argc - (withoutLog ? 1 : 0) != 5) {
        std::fprintf(stderr, "usage: %s [--without-log] SERVER DATABASE USER PASSWORD\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/seed-window-bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    const std::filesystem::path folder = pattern;
    // A drive C and settings of the bench's own: the blob file is written
    // by the click, as on a first run.
    SetDriveRoot('c', folder / "drive_c");
    SetConnectionSettingsFileName(folder / "connection.ini");
    std::ofstream(folder / "connection.ini")
        << "[connection]\nuser_name=" << args[3] << "\npassword=" << args[4] << "\n";
    // A box would wait for an operator that the offscreen platform lacks.
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](const TMessageBoxRequest& request) { boxes.push_back(request.Text); });

    int status = 0;
    {
        TApplication application(argc, argv);
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Show();
        QCoreApplication::processEvents();
        Form1->Edit1->SetText(args[1]);
        Form1->Edit2->SetText(args[2]);
        if (withoutLog) Form1->SqlScripter1->BeforeStatementExecute = nullptr;

        const long idle = StatusKib("VmRSS:");
        // The peak from here on only (clear_refs 5 resets VmHWM to VmRSS).
        std::ofstream("/proc/self/clear_refs") << "5";
        const auto start = std::chrono::steady_clock::now();
        Form1->Button1->Click();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        const long peak = StatusKib("VmHWM:");

        std::printf("seconds %.3f\nidle_rss_kib %ld\npeak_hwm_kib %ld\npeak_above_idle_kib %ld\n",
                    seconds.count(), idle, peak, peak - idle);
        for (const std::string& box : boxes)
            std::fprintf(stderr, "message box: %s\n", box.c_str());
        if (!boxes.empty() ||
            Form1->Memo1->Lines().Lines() != std::vector<std::string>{"Processo concluido..."}) {
            std::fprintf(stderr, "the run did not end with \"Processo concluido...\" alone\n");
            status = 1;
        }
        Form1->Close();
    }
    std::filesystem::remove_all(folder);
    return status;
}
