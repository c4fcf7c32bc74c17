/*
 * Turns statement and object kinds into their names by table lookup, and tests whether an
 * upper-case keyword stands as a whole word at a column of a text.
 */
#include "ScriptTypes.h"

#include <array>

namespace {
// The enumerator's value is the index, so the order must follow TStatementKind: stDML is 2 and
// finds the third name.
constexpr std::array<std::string_view, 24> statementKindNames = {
    "stOther",     "stUnchecked",   "stDML",          "stConnect",  "stDisconnect", "stReconnect",
    "stCreateDatabase", "stDropDatabase", "stCommit", "stRollback", "stCreate",     "stAlter",
    "stRecreate",  "stDrop",        "stSet",          "stSetGenerator", "stDescribe", "stDeclare",
    "stComment",   "stGrant",       "stInput",        "stBatch",    "stBatchStart", "stBatchExecute",
};

constexpr std::array<std::string_view, 16> objectKindNames = {
    "okNone",      "okDatabase", "okDomain",  "okTable",     "okView",   "okProcedure",
    "okTrigger",   "okFunction", "okException", "okGenerator", "okIndex", "okConstraint",
    "okFilter",    "okField",    "okParameter", "okRole",
};

constexpr bool EndsKeyword(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '-' || c == '/' || c == ';' || c == '^';
}
} // namespace

std::string_view StatementKindName(TStatementKind kind)
{
    auto index = static_cast<size_t>(kind);
    return index < statementKindNames.size() ? statementKindNames[index] : "?";
}

std::string_view ObjectKindName(TObjectKind kind)
{
    auto index = static_cast<size_t>(kind);
    return index < objectKindNames.size() ? objectKindNames[index] : "?";
}

bool IsKeywordAt(std::string_view keyword, std::string_view text, int col)
{
    if (col < 1) return false;
    size_t start = static_cast<size_t>(col) - 1;
    // The first test keeps text.size() - start from wrapping below zero.
    if (start > text.size() || keyword.size() > text.size() - start) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = text[start + i];
        // Adding 32 to an ASCII capital gives its small letter: 'S' is 83, 's' is 115.
        if (c != keyword[i] && c != keyword[i] + 32) return false;
    }
    size_t after = start + keyword.size();
    // At column 1, "commit;" matches COMMIT because ';' follows; "COMMITTED" does not because 'T'
    // follows.
    return after == text.size() || EndsKeyword(static_cast<unsigned char>(text[after]));
}
