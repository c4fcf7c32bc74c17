// script-map: prints how the parser splits a script file, one line per
// statement, for inspecting a script by hand.
//
//   script-map [--final|--partial] [--term C] FILE
#include "Exceptions.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <cstdio>
#include <cstring>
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
} // namespace

int main(int argc, char** argv)
{
    bool final = true;
    char term = ';';
    const char* fileName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--final") == 0) final = true;
        else if (std::strcmp(argv[i], "--partial") == 0) final = false;
        else if (std::strcmp(argv[i], "--term") == 0 && i + 1 < argc && std::strlen(argv[i + 1]) == 1) term = argv[++i][0];
        else if (argv[i][0] == '-' || fileName) return Usage();
        else fileName = argv[i];
    }
    if (!fileName) return Usage();

    TStringList lines;
    try {
        lines.LoadFromFile(fileName);
    } catch (const Exception& e) {
        std::fprintf(stderr, "script-map: %s\n", e.Message.c_str());
        return 2;
    }

    TSqlScriptParser parser;
    TScriptMap map;
    std::string outcome;
    try {
        parser.Parse(lines, term, map, final);
        outcome = std::string("terminator\t") + term;
    } catch (const Exception& e) {
        outcome = "error\t" + e.Message;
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
