/*
 * Translates lists of text lines into the binary parameter blocks that the client takes when it
 * attaches to a database or starts a transaction. Both builders write a version byte, then look up
 * each non-empty line in a fixed table, with or without its isc_ prefix, and append the item's
 * code. Connection items also carry a value after a length byte, while transaction items are the
 * code alone. A name that is not in the table raises EClientError, so no partial block is
 * returned.
 */
#include "ParameterBlocks.h"

#include "DatabaseErrors.h"
#include "StringList.h"

#include <ibase.h>

#include <string_view>

namespace fb {

namespace {

// Decides how the text after "=" is encoded: as its own bytes, or as a four-byte integer.
enum class ItemKind { String, Number };

struct DpbItem {
    std::string_view name;
    char code;
    ItemKind kind;
};

// The attachment items a connection of this tool has use for.
constexpr DpbItem dpbItems[] = {
    {"user_name", isc_dpb_user_name, ItemKind::String},
    {"password", isc_dpb_password, ItemKind::String},
    {"sql_role_name", isc_dpb_sql_role_name, ItemKind::String},
    {"lc_ctype", isc_dpb_lc_ctype, ItemKind::String},
    {"force_write", isc_dpb_force_write, ItemKind::Number},
    {"no_reserve", isc_dpb_no_reserve, ItemKind::Number},
    {"num_buffers", isc_dpb_num_buffers, ItemKind::Number},
    {"connect_timeout", isc_dpb_connect_timeout, ItemKind::Number},
    {"dummy_packet_interval", isc_dpb_dummy_packet_interval, ItemKind::Number},
    {"set_db_sql_dialect", isc_dpb_set_db_sql_dialect, ItemKind::Number},
};

struct TpbItem {
    std::string_view name;
    char code;
};

// The items that stand alone; lock_read/lock_write name a table and
// lock_timeout takes a number, which one-name lines cannot say.
constexpr TpbItem tpbItems[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"read_committed", isc_tpb_read_committed},
    {"autocommit", isc_tpb_autocommit},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"restart_requests", isc_tpb_restart_requests},
    {"no_auto_undo", isc_tpb_no_auto_undo},
};

// The result is a view into the caller's string, which must outlive it. The match is
// case-sensitive, and a name shorter than the prefix comes back unchanged.
std::string_view WithoutPrefix(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    return name;
}

void AppendNumber(std::string& block, char code, int value)
{
    // Four bytes, least significant first, as the client reads every
    // numeric item.
    block += code;
    block += '\4';
    // For 300 the bytes are 2C 01 00 00. The cast to unsigned gives a negative value its two's
    // complement bytes.
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF);
}

} // namespace

std::string BuildDpb(const TStrings& params, int dialect)
{
    std::string dpb(1, isc_dpb_version1);
    for (const std::string& line : params.Lines()) {
        if (line.empty()) continue;
        // Splits at the first "=", so a value may itself contain that sign. "lc_ctype=UTF8"
        // becomes the item's code, a length byte of 4 and the four letters.
        const size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        const std::string_view key = WithoutPrefix(name, "isc_dpb_");
        const DpbItem* item = nullptr;
        for (const DpbItem& candidate : dpbItems)
            if (candidate.name == key) item = &candidate;
        // Quotes the name as written, prefix included, but not what follows the "=".
        if (!item) throw EClientError("DPB Constant (" + name + ") is unknown.", ceUnknownDpbConstant);
        if (item->kind == ItemKind::Number) {
            AppendNumber(dpb, item->code, StrToInt(value));
        } else {
            // An item's length is one byte.
            if (value.size() > 255)
                throw EClientError("DPB Constant (" + name + ") has a value longer than 255 bytes.",
                                   ceUnknownDpbConstant);
            dpb += item->code;
            dpb += static_cast<char>(value.size());
            dpb += value;
        }
    }
    // The dialect comes from the argument, not from a line: "sql_dialect" is not in the table and
    // would be refused as unknown.
    AppendNumber(dpb, isc_dpb_sql_dialect, dialect);
    return dpb;
}

std::string BuildTpb(const TStrings& params)
{
    // An empty block has no version byte either; TTransaction::StartTransaction then passes a null
    // pointer and length 0, which leaves the choice of transaction options to the client's
    // defaults.
    if (params.Empty()) return {};
    std::string tpb(1, isc_tpb_version3);
    for (const std::string& line : params.Lines()) {
        if (line.empty()) continue;
        // The whole line is the key, so "isc_tpb_nowait" and "nowait" give the same code, while a
        // trailing blank or a "=value" makes the line unknown.
        const std::string_view key = WithoutPrefix(line, "isc_tpb_");
        const TpbItem* item = nullptr;
        for (const TpbItem& candidate : tpbItems)
            if (candidate.name == key) item = &candidate;
        if (!item) throw EClientError("TPB Constant (" + line + ") is unknown.", ceUnknownTpbConstant);
        tpb += item->code;
    }
    return tpb;
}

} // namespace fb
