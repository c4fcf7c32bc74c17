// The vocabulary the whole script runner shares: positions in script lines,
// statement descriptions, the statement map, the statement and object kinds,
// and the one keyword test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A position within a list of script lines. Col counts from 1 (0 means no
// position); LineIndex counts from 0.
struct TScriptPosition {
    uint16_t Col = 0;
    int32_t LineIndex = 0;

    bool IsNone() const { return Col == 0; }
    friend bool operator==(const TScriptPosition&, const TScriptPosition&) = default;
};

constexpr TScriptPosition MakeScriptPosition(uint16_t col, int32_t lineIndex) { return {col, lineIndex}; }

// The widest column a position can hold; a longer line cannot be described.
inline constexpr int MaxScriptColumn = UINT16_MAX;

enum class TStatementKind : uint8_t {
    stOther,
    stUnchecked,
    stDML,
    stConnect,
    stDisconnect,
    stReconnect,
    stCreateDatabase,
    stDropDatabase,
    stCommit,
    stRollback,
    stCreate,
    stAlter,
    stRecreate,
    stDrop,
    stSet,
    stSetGenerator,
    stDescribe,
    stDeclare,
    stComment,
    stGrant,
    stInput,
    stBatch,
    stBatchStart,
    stBatchExecute,
};

enum class TObjectKind : uint8_t {
    okNone,
    okDatabase,
    okDomain,
    okTable,
    okView,
    okProcedure,
    okTrigger,
    okFunction,
    okException,
    okGenerator,
    okIndex,
    okConstraint,
    okFilter,
    okField,
    okParameter,
    okRole,
};

static_assert(sizeof(TStatementKind) == 1 && sizeof(TObjectKind) == 1);

// The enumeration's own names ("stDML", "okTable"), for tools and messages.
std::string_view StatementKindName(TStatementKind kind);
std::string_view ObjectKindName(TObjectKind kind);

// One statement of a script. EndPos is the last character before the
// terminator; an EndPos whose Col is 0 marks a statement with no end yet,
// whose text runs to the end of the lines.
struct TStatementDesc {
    TScriptPosition StartPos;
    TScriptPosition EndPos;
    TStatementKind Kind = TStatementKind::stOther;
    TObjectKind ObjectKind = TObjectKind::okNone;
    std::string ObjectName;
};

// Entry i describes statement i + 1, in script order.
using TScriptMap = std::vector<TStatementDesc>;

// Whether Keyword (upper-case A to Z) stands in Text at Col (from 1) as a
// whole word: ASCII letters of Text may be in either case, and the word must
// end the text or be followed by TAB, LF, CR, space, '-', '/', ';' or '^'.
bool IsKeywordAt(std::string_view keyword, std::string_view text, int col);
