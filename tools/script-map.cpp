// script-map: prints how the parser splits a script file, one line per
// statement, for inspecting a script by hand.
//
//   script-map [--final|--partial] [--term C] FILE
//
// Exits with 0 when it printed the map (a parse error included, printed as
// its last line), 2 for bad usage or a file that cannot be read.
#include "SqlScriptParser.h"
#include "StringList.h"
#include "ToolMain.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {
int Usage()
{
    std::fputs("usage: script-map [--final|--partial] [--term C] FILE\n", stderr);
    return 2;
}

std::string Position(TScriptPosition pos)
{
    return std::to_string(pos.Col) + "," + std::to_string(pos.LineIndex);
}

int Main(int argc, char** argv)
{
    bool final = true;
    char term = ';';
    const char* fileName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--final") == 0)
            final = true;
        else if (std::strcmp(argv[i], "--partial") == 0)
            final = false;
        else if (std::strcmp(argv[i], "--term") == 0 && i + 1 < argc && std::strlen(argv[i + 1]) == 1)
            term = argv[++i][0];
        else if (argv[i][0] == '-' || fileName)
            return Usage();
        else
            fileName = argv[i];
    }
    if (!fileName) return Usage();

    TStringList lines;
    if (!LoadScriptFile("script-map", fileName, lines)) return 2;

    TSqlScriptParser parser;
    TScriptMap map;
    std::string outcome;
    try {
        parser.Parse(lines, term, map, final);
        outcome = std::string("terminator\t") + term;
    } catch (const std::exception& e) {
        // The platform's errors and, should one slip out, the library's.
        outcome = std::string("error\t") + e.what();
    }

    std::string out;
    for (size_t i = 0; i < map.size(); ++i) {
        const TStatementDesc& desc = map[i];
        out += std::to_string(i + 1) + '\t' + Position(desc.StartPos) + '\t' + Position(desc.EndPos) + '\t';
        out += StatementKindName(desc.Kind);
        out += '\t';
        out += ObjectKindName(desc.ObjectKind);
        out += '\t' + desc.ObjectName + '\n';
    }
    out += outcome + '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return RunTool("script-map", [&] { return Main(argc, argv); });
}
