/*
 * Turns a seed script into the rows it should leave behind, with no database involved.
 * ScanSeedScript normalises the line breaks, cuts the text at each ";" outside quotes and has
 * Parse take every piece apart into columns, values and keys. ExpectedTables then replays the
 * upserts in order into maps keyed by the MATCHING columns, and Expected turns a stored value into
 * the cell to compare with, cutting references out of the archive. Text outside the accepted forms
 * ends in an exception, so a script is never half understood in silence.
 */
#include "SeedCatalogue.h"

#include <stdexcept>

namespace {
// substr cuts the count down to what is there, so a text shorter than the prefix compares unequal
// and does not throw.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Reads only the statement's number, which Parse therefore sets before anything can fail. Being
// noreturn, it lets Token end in a call to it with no return after.
[[noreturn]] void Fail(const SeedStatement& statement, const std::string& what)
{
    throw std::runtime_error("statement " + std::to_string(statement.number) + ": " + what);
}

// "(A, B, C)" at `pos`; `pos` ends after the ")".
std::vector<std::string> NameList(std::string_view text, size_t& pos, const SeedStatement& statement)
{
    if (pos >= text.size() || text[pos] != '(') Fail(statement, "no name list");
    const size_t close = text.find(')', pos);
    if (close == std::string_view::npos) Fail(statement, "unclosed name list");
    std::vector<std::string> names;
    std::string_view list = text.substr(pos + 1, close - pos - 1);
    for (size_t start = 0;;) {
        // The separator is exactly a comma and one space. For "(ID, NOME)" the list is "ID, NOME":
        // the comma is found at 2, "ID" is taken, and start moves to 4 for "NOME". "A,B" without
        // the space would count as one name.
        const size_t comma = list.find(", ", start);
        names.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 2;
    }
    pos = close + 1;
    return names;
}

// Reads one unquoted value, already trimmed of spaces by ValueList. Quoted text never gets here,
// so a literal 'NULL' stays a literal.
SeedValue Token(std::string_view token, const SeedStatement& statement)
{
    SeedValue value;
    if (token == "NULL") return value;
    // A reference is ":h", eight hex digits, "_" and eight more, 19 characters with the "_" at
    // index 10. ":h00000006_00000004" gives offset 6 and length 4.
    if (StartsWith(token, ":h") && token.size() == 19 && token[10] == '_') {
        value.kind = SeedValue::Kind::BlobReference;
        value.offset = std::stoull(std::string(token.substr(2, 8)), nullptr, 16);
        value.length = std::stoull(std::string(token.substr(11, 8)), nullptr, 16);
        return value;
    }
    // Only digits and minus signs pass, so a decimal such as 1.5 ends in Fail.
    if (!token.empty() && token.find_first_not_of("-0123456789") == std::string_view::npos) {
        value.kind = SeedValue::Kind::Number;
        // The trip through an integer gives one spelling per number: "007" is kept as "7".
        value.text = std::to_string(std::stoll(std::string(token)));
        return value;
    }
    Fail(statement, "unexpected value " + std::string(token));
}

// The values of "(v1, v2, ...)" at `pos`; `pos` ends after the ")".
std::vector<SeedValue> ValueList(std::string_view text, size_t& pos, const SeedStatement& statement)
{
    if (pos >= text.size() || text[pos] != '(') Fail(statement, "no value list");
    ++pos;
    std::vector<SeedValue> values;
    for (;;) {
        // Only spaces are skipped between values. A line break is accepted inside a literal but
        // nowhere else in the list.
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size()) Fail(statement, "unclosed value list");
        if (text[pos] == '\'') {
            SeedValue value;
            value.kind = SeedValue::Kind::Literal;
            // Reads up to the closing quote, taking a doubled quote as one: 'a''b' gives a'b.
            // Commas and parentheses in here are plain text, which is why literals are read apart
            // from the other values.
            for (++pos;; ++pos) {
                if (pos >= text.size()) Fail(statement, "unclosed literal");
                if (text[pos] != '\'') {
                    value.text += text[pos];
                } else if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                    value.text += '\'';
                    ++pos;
                } else {
                    break;
                }
            }
            // Steps over the closing quote, so that the check after both branches finds the comma
            // or parenthesis.
            ++pos;
            values.push_back(std::move(value));
        } else {
            const size_t end = text.find_first_of(",)", pos);
            if (end == std::string_view::npos) Fail(statement, "unclosed value list");
            std::string_view token = text.substr(pos, end - pos);
            while (!token.empty() && token.back() == ' ')
                token.remove_suffix(1);
            values.push_back(Token(token, statement));
            // The delimiter itself is left unread for the common check below, which decides
            // between another value and the end.
            pos = end;
        }
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
        } else if (pos < text.size() && text[pos] == ')') {
            ++pos;
            return values;
        } else {
            Fail(statement, "value not followed by , or )");
        }
    }
}

SeedStatement Parse(std::string_view text, int number)
{
    SeedStatement statement;
    // Number and text are filled in first, so that each Fail below can say which statement it was.
    statement.number = number;
    statement.text = std::string(text);
    if (text == "COMMIT WORK") {
        statement.kind = SeedStatement::Kind::Commit;
        return statement;
    }
    if (StartsWith(text, "SET BLOBFILE ")) {
        statement.kind = SeedStatement::Kind::SetBlobFile;
        return statement;
    }
    constexpr std::string_view upsert = "UPDATE OR INSERT INTO ";
    if (!StartsWith(text, upsert)) Fail(statement, "not one of the seed script's forms");
    size_t pos = upsert.size();
    const size_t space = text.find(' ', pos);
    statement.table = std::string(text.substr(pos, space - pos));
    pos = space + 1;
    statement.columns = NameList(text, pos, statement);
    // The three parts are found left to right, each search starting where the last part ended.
    // ValueList has moved past the literals by the time MATCHING is looked for, so that word
    // inside a literal cannot be taken for the clause.
    pos = text.find("VALUES ", pos);
    if (pos == std::string_view::npos) Fail(statement, "no VALUES");
    pos += 7;
    statement.values = ValueList(text, pos, statement);
    pos = text.find("MATCHING ", pos);
    if (pos == std::string_view::npos) Fail(statement, "no MATCHING");
    pos += 9;
    statement.keys = NameList(text, pos, statement);
    if (pos != text.size()) Fail(statement, "text after MATCHING");
    // Columns and values are paired by index later on, so their counts must agree here.
    if (statement.values.size() != statement.columns.size()) Fail(statement, "columns and values differ");
    return statement;
}
} // namespace

std::vector<SeedStatement> ScanSeedScript(std::string_view script)
{
    // The lines as the program loads them, each break sent as CR LF.
    std::string text;
    // A break at the end of the script adds no empty line: next then equals the script's size and
    // the loop stops.
    for (size_t start = 0; start < script.size();) {
        size_t end = script.find('\n', start);
        const size_t next = end == std::string_view::npos ? script.size() : end + 1;
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The start test is for empty lines at the top, where text is still empty although a line
        // has gone by: "\nA" becomes "\r\nA".
        if (!text.empty() || start > 0) text += "\r\n";
        text += line;
        start = next;
    }

    std::vector<SeedStatement> statements;
    // A doubled quote flips this twice and leaves it as it was, so a ";" later in the same literal
    // still does not end the statement.
    bool quoted = false;
    // npos means between statements. Blanks and breaks are skipped in that state, so a statement
    // starts at its first visible character.
    size_t begin = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (begin == std::string::npos) {
            if (c == ' ' || c == '\r' || c == '\n') continue;
            begin = i;
        }
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            statements.push_back(Parse(std::string_view(text).substr(begin, i - begin),
                                       static_cast<int>(statements.size()) + 1));
            begin = std::string::npos;
        }
    }
    // An unclosed quote ends up here too, since no later ";" can then end the statement.
    if (begin != std::string::npos) throw std::runtime_error("text after the last ;");
    return statements;
}

Cell Expected(const SeedValue& value, std::string_view archive)
{
    switch (value.kind) {
    case SeedValue::Kind::Null:
        return std::nullopt;
    case SeedValue::Kind::BlobReference:
        // Both numbers come from eight hex digits in Token, so the sum cannot overflow 64 bits. A
        // reference past the end gives this message as the cell's value, which then shows up in
        // the comparison.
        if (value.offset + value.length > archive.size()) return "reference beyond the archive";
        return std::string(archive.substr(value.offset, value.length));
    default:
        return value.text;
    }
}

std::map<std::string, ExpectedTable> ExpectedTables(const std::vector<SeedStatement>& statements,
                                                    int lastStatement)
{
    std::map<std::string, ExpectedTable> tables;
    for (const SeedStatement& statement : statements) {
        // Relies on the statements being in ascending number, as ScanSeedScript returns them.
        if (statement.number > lastStatement) break;
        // Commits have no effect here and rollback is not modelled: the caller picks lastStatement
        // to match what was committed.
        if (statement.kind != SeedStatement::Kind::Upsert) continue;
        ExpectedTable& table = tables[statement.table];
        // Empty columns mark a table that the lookup above has just created; its first upsert sets
        // the layout.
        if (table.columns.empty()) {
            table.columns = statement.columns;
            // Rows are stored by position, so later upserts must name the same columns in the same
            // order, or a value would land under another name.
            table.keys = statement.keys;
        } else if (table.columns != statement.columns || table.keys != statement.keys) {
            Fail(statement, "columns or keys differ from the table's first upsert");
        }
        // Keys are held as numbers, so the map runs 2 before 10, as an ORDER BY on an integer key
        // does; as text, "10" would come first.
        std::vector<long long> key;
        for (const std::string& name : statement.keys) {
            size_t i = 0;
            while (i < statement.columns.size() && statement.columns[i] != name)
                ++i;
            if (i == statement.columns.size() || statement.values[i].kind != SeedValue::Kind::Number)
                Fail(statement, "key " + name + " is not a number among the values");
            key.push_back(std::stoll(statement.values[i].text));
        }
        // A later upsert with the same key replaces the whole row. As the columns are the same
        // each time, no cell of the earlier row should survive.
        table.rows[key] = statement.values;
    }
    return tables;
}
