// The script parser: splits script lines into the statement map, reads the
// words of a statement, and classifies statements.
//
// This is the one place that knows the script's lexical format: the
// one-character terminator and SET TERM, comments, quoted strings, blanks,
// and the bodies of procedures and triggers that hold the terminator.
#pragma once

#include "ScriptTypes.h"

#include <string>
#include <string_view>

class TStrings;

class TSqlScriptParser {
public:
    TSqlScriptParser() = default;
    TSqlScriptParser(const TSqlScriptParser&) = delete;
    TSqlScriptParser& operator=(const TSqlScriptParser&) = delete;
    virtual ~TSqlScriptParser() = default;

    // Replaces Map with the statements of lines, in script order. Term is the
    // terminator in force at the first line; a SET TERM changes it at once,
    // so on return (or when an error leaves the parse) it holds the
    // terminator in force at that point. With Final, a last statement that no
    // terminator closes ends at the end of the last line and is classified.
    // Raises "Can't find end token" from the classifier, and refuses a line
    // longer than a position can describe; either way the map keeps the
    // statements opened so far.
    void Parse(const TStrings& lines, char& term, TScriptMap& map, bool final);

    // The token after the one at Pos, no further than Limit; the none
    // position when there is none.
    TScriptPosition NextToken(TScriptPosition pos, TScriptPosition limit) const;
    // The text of the token at Pos, without its quotes when it is quoted.
    std::string GetToken(TScriptPosition pos) const;
    // The same, ending no later than Limit (a statement's EndPos): the
    // terminator that follows a word directly is no part of it.
    std::string GetToken(TScriptPosition pos, TScriptPosition limit) const;

    // Sets Kind, ObjectKind and, where the statement names one, ObjectName.
    // Answers false only when a procedure or trigger body under ";" is not
    // complete yet.
    bool ClassifyStatement(TStatementDesc& desc, bool defaultTerm);

    static TStatementKind StatementKindAt(std::string_view line, int col);
    static TObjectKind ObjectKindAt(std::string_view line, int col);

    // The lines the positions of the last map refer to (not owned).
    const TStrings* Lines = nullptr;
    // The database of the last CONNECT or CREATE DATABASE of this parse.
    std::string LastDatabase;
    // The terminator that closed the last SET TERM of this parse; none when
    // no SET TERM was completed.
    TScriptPosition LastTermChange;

    // The map's length after one growth step from the given length.
    static int GrownMapLength(int length);

private:
    void StartStatement(TScriptMap& map, int& count, TScriptPosition start);
    // The last character before a terminator: the column before it, or for a
    // terminator in column 1 the end of the nearest earlier line that is not
    // empty.
    static TScriptPosition EndBefore(const TStrings& lines, TScriptPosition terminator);
    void ScanForObject(TStatementDesc& desc, TScriptPosition& pos, bool seekOn);
    bool BodyIsComplete(const TStatementDesc& desc, TScriptPosition name) const;
    void ClassifyObjectStatement(TStatementDesc& desc);

    std::string_view LineAt(int32_t index) const;
    // The line, cut after Limit's column when it is Limit's line.
    std::string_view LineWithin(int32_t index, TScriptPosition limit) const;
    bool IsKeywordToken(std::string_view keyword, TScriptPosition token, TScriptPosition limit) const;
    TObjectKind ObjectKindOf(TScriptPosition token, TScriptPosition limit) const;
    static std::string TokenIn(std::string_view line, TScriptPosition pos);
    std::string TokenOrEmpty(TScriptPosition token) const;
};
