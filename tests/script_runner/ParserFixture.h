// Helpers for the parser tests: scripts written as one string with "\n"
// between lines, parsed the way the component and the INPUT command do.
#pragma once

#include "Exceptions.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const TScriptPosition& pos, std::ostream* os) { *os << "(" << pos.Col << ", " << pos.LineIndex << ")"; }

inline std::ostream& operator<<(std::ostream& os, TStatementKind kind) { return os << StatementKindName(kind); }
inline std::ostream& operator<<(std::ostream& os, TObjectKind kind) { return os << ObjectKindName(kind); }

struct ParsedScript {
    std::unique_ptr<TStringList> lines = std::make_unique<TStringList>();
    TSqlScriptParser parser;
    TScriptMap map;
    char term = ';';
    std::string error;  // the message of an exception that left the parse

    size_t Count() const { return map.size(); }
    const TStatementDesc& operator[](size_t i) const { return map.at(i); }
};

// Splits text at "\n" into lines (a trailing "\n" adds an empty last line).
inline void SetLines(TStringList& lines, const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (text.empty()) result.clear();
    lines.Assign(std::move(result));
}

inline std::unique_ptr<ParsedScript> Parse(const std::string& text, char term = ';', bool final = true)
{
    auto script = std::make_unique<ParsedScript>();
    SetLines(*script->lines, text);
    script->term = term;
    try {
        script->parser.Parse(*script->lines, script->term, script->map, final);
    } catch (const Exception& e) {
        script->error = e.Message;
    }
    return script;
}
