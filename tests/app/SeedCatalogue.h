// What a seed script should leave in the database, worked out from the
// script and archive alone: a scanner of its own (quotes and ";" only, the
// only lexical rules the seed script uses), so that the tool's parser is
// not its own oracle.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A cell as the database hands it back: nullopt is NULL.
using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

struct SeedValue {
    enum class Kind { Null, Literal, Number, BlobReference };
    Kind kind = Kind::Null;
    // The literal's value ('' read as ', the line breaks as CR LF) or the
    // number as written.
    std::string text;
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct SeedStatement {
    enum class Kind { Upsert, Commit, SetBlobFile };
    Kind kind = Kind::Upsert;
    int number = 0; // 1-based, as the script component counts
    // From its first character to the last before ";", lines joined by CR LF.
    std::string text;
    std::string table;
    std::vector<std::string> columns;
    std::vector<SeedValue> values;
    std::vector<std::string> keys;
};

// The statements of a script's bytes (lines ended by LF or CR LF, as the
// program loads them). Raises std::runtime_error on a statement of another
// form than the seed script's three.
std::vector<SeedStatement> ScanSeedScript(std::string_view script);

// The value a cell should hold: a reference becomes its archive slice.
Cell Expected(const SeedValue& value, std::string_view archive);

// One table as the statements up to `lastStatement` (inclusive) leave it
// in an empty table: the columns of its upserts, the rows by key.
struct ExpectedTable {
    std::vector<std::string> columns;
    std::vector<std::string> keys;
    std::map<std::vector<long long>, std::vector<SeedValue>> rows;
};
std::map<std::string, ExpectedTable> ExpectedTables(const std::vector<SeedStatement>& statements,
                                                    int lastStatement);
