// script-run: runs a script file through the script component and prints
// one line per event, for tracing a run by hand.
//
//   script-run [--user U] [--password P] [--from N] [--continue]
//              [--keep-transaction] DATABASE FILE
//
// User and password default to ISC_USER and ISC_PASSWORD, so that a password
// need not stand on a command line. File names with a drive letter (the seed
// script's "C:\rel_inicial.lob") name files in the drive's folder, as they do
// for the window.
//
// Exit status: 0 when the run ended normally and no error event fired, 1 when
// an error event fired or an exception ended the run, 2 when no run started
// (bad usage, a script file that cannot be read, no connection).
#include "Database.h"
#include "DatabaseErrors.h"
#include "DriveLetters.h"
#include "Exceptions.h"
#include "SqlScripter.h"
#include "Streams.h"
#include "StringList.h"
#include "ToolMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: script-run [--user U] [--password P] [--from N] [--continue] [--keep-transaction] "
               "DATABASE FILE\n",
               stderr);
    return 2;
}

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Joined(const TStrings* statement)
{
    if (!statement) return "-";
    std::string text;
    for (int i = 0; i < statement->Count(); ++i) {
        if (i) text += '\n';
        text += (*statement)[i];
    }
    return Escape(text);
}

void Print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

int Main(int argc, char** argv)
{
    std::string user = Env("ISC_USER"), password = Env("ISC_PASSWORD");
    int from = 1;
    bool keepGoing = false, keepTransaction = false;
    const char* positional[2] = {nullptr, nullptr};
    int positionals = 0;
    for (int i = 1; i < argc; ++i) {
        auto option = [&](const char* name) { return std::strcmp(argv[i], name) == 0 && i + 1 < argc; };
        if (option("--user"))
            user = argv[++i];
        else if (option("--password"))
            password = argv[++i];
        else if (option("--from")) {
            try {
                from = StrToInt(argv[++i]);
            } catch (const Exception& e) {
                std::fprintf(stderr, "script-run: %s\n", e.Message.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--continue") == 0)
            keepGoing = true;
        else if (std::strcmp(argv[i], "--keep-transaction") == 0)
            keepTransaction = true;
        else if (argv[i][0] == '-' || positionals == 2)
            return Usage();
        else
            positional[positionals++] = argv[i];
    }
    if (positionals != 2) return Usage();

    SetFileNameResolver(ResolveDriveName);

    TComponent form(nullptr);
    form.Name = "Form1";
    auto* database = new TDatabase(&form);
    database->Name = "Database1";
    auto* scripter = new TSqlScripter(&form);
    scripter->Name = "SqlScripter1";

    TStringList script;
    if (!LoadScriptFile("script-run", positional[1], script)) return 2;

    try {
        database->SetDBName(positional[0]);
        if (!user.empty()) database->DBParams().SetValue("user_name", user);
        if (!password.empty()) database->DBParams().SetValue("password", password);
        database->SetSQLDialect(3);
        database->SetConnected(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "script-run: cannot connect to %s: %s\n", positional[0], e.what());
        return 2;
    }

    scripter->SetScript(script);
    scripter->SetDatabase(database);
    scripter->BeforeStatementExecute = [](TComponent*, int line, int no, const TStatementDesc& desc,
                                          TStrings* statement) {
        Print("before\t" + std::to_string(no) + '\t' + std::to_string(line) + '\t' +
              std::string(StatementKindName(desc.Kind)) + '\t' +
              std::string(ObjectKindName(desc.ObjectKind)) + '\t' + Escape(desc.ObjectName) + '\t' +
              Joined(statement));
    };
    scripter->AfterStatementExecute = [](TComponent*, int line, int no, const TStatementDesc&, TStrings*) {
        Print("after\t" + std::to_string(no) + '\t' + std::to_string(line));
    };
    bool failed = false;
    scripter->OnExecuteError = [&](TComponent*, int no, int line, TStrings*, int sqlCode,
                                   const std::string& msg, bool& doRollBack, bool& stop) {
        failed = true;
        Print("error\t" + std::to_string(no) + '\t' + std::to_string(line) + '\t' + std::to_string(sqlCode) +
              '\t' + (doRollBack ? "1" : "0") + '\t' + Escape(msg));
        if (keepGoing) stop = false;
        if (keepTransaction) doRollBack = false;
    };

    try {
        scripter->RunScript(from);
        Print("done");
    } catch (const std::exception& e) {
        failed = true;
        Print("exception\t" + Escape(e.what()));
    } catch (...) {
        failed = true;
        Print("exception\tan exception of no known kind");
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    return RunTool("script-run", [&] { return Main(argc, argv); });
}
