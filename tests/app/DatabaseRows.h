// Every row and column of a query through the client API, blobs byte for
// byte (isql prints binary blobs neither whole nor exactly), for comparing
// what a run left in the database.
#pragma once

#include "FirebirdFixture.h"
#include "SeedCatalogue.h"

#include <cstring>

namespace dbrows {

// The fixture's blob reader, without its per-test database.
struct BlobReader : fbtest::FirebirdTest {
    using fbtest::FirebirdTest::ReadBlob;
};

// A connection of the test's own, beside the window's.
inline std::unique_ptr<TDatabase> Connect(const std::string& dbName, const std::string& user,
                                          const std::string& password)
{
    // Without an owner component the unique_ptr alone is responsible for deleting the connection.
    auto database = std::make_unique<TDatabase>(nullptr);
    database->SetDBName(dbName);
    database->ConnectParams().SetUserName(user);
    database->ConnectParams().SetPassword(password);
    // Opening comes last because it uses the name, user and password set above.
    database->SetConnected(true);
    return database;
}

// "YYYY-MM-DD" of a DATE, which counts days from 1858-11-17.
inline std::string DateText(ISC_DATE days)
{
    // Days since 1970-01-01 to the civil date (H. Hinnant's algorithm).
    long long z = static_cast<long long>(days) - 40587 + 719468;
    // Division truncates towards zero, so a negative z is moved down first; that keeps doe within
    // 0 to 146096, the days of one 400-year era. For days = 40587, z is 719468, era 4 and doe
    // 135080.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The example goes on with (135080 - 92 + 3 -
    // 0) / 365 = 369 for yoe and 306 for doy.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years are counted from March here, so that a leap day falls at their end. With doy 306, mp
    // is 10, which gives day 1 and month 1.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year: 369 + 1600 + 1 = 1970, so the example
    // ends as 1970-01-01.
    const long long y = yoe + era * 400 + (m <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", y, m, d);
    return text;
}

// The rows of `sql` in a transaction of its own. CHAR values lose the
// spaces that pad them to the column's width, so that they compare with
// the literals written into them.
inline std::vector<Row> Rows(TDatabase& database, const std::string& sql)
{
    const fb::Client& client = fbtest::Client();
    TTransaction transaction(nullptr);
    transaction.SetDefaultDatabase(&database);
    // A new transaction for each call sees what the window has committed up to then.
    transaction.StartTransaction();
    fb::Attachment& attachment = database.Attachment();
    const auto dialect = static_cast<unsigned short>(attachment.dialect);
    std::vector<Row> rows;
    {
        // The inner block ends the statement handle's life before the transaction is committed.
        fb::StatementHandle statement(attachment);
        fb::Status status;
        client.isc_dsql_allocate_statement(status.Vector(), &attachment.handle, &statement.handle);
        fbtest::Check(status, "allocate");
        // One slot is enough to learn the column count, since prepare sets sqld even when there
        // are more columns; the describe below then fills an area of the right size.
        fb::Sqlda probe(1);
        client.isc_dsql_prepare(status.Vector(), &transaction.Handle().handle, &statement.handle, 0,
                                sql.c_str(), dialect, probe.get());
        fbtest::Check(status, "prepare");
        const int columns = probe.get()->sqld;
        fb::Sqlda output(columns);
        client.isc_dsql_describe(status.Vector(), &statement.handle, dialect, output.get());
        fbtest::Check(status, "describe");
        std::vector<std::string> buffers(static_cast<size_t>(columns));
        std::vector<short> indicators(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            // For a VARCHAR, sqllen leaves out the two-byte length stored in front of the text, so
            // the buffer needs more than sqllen bytes. The vectors are not resized later, which
            // keeps the pointers taken here valid.
            buffers[i].assign(static_cast<size_t>(output[i].sqllen) + 8, '\0');
            output[i].sqldata = buffers[i].data();
            output[i].sqlind = &indicators[i];
            // A scaled number arrives as a bare integer: 12.34 with scale -2 would be printed as
            // 1234.
            if (output[i].sqlscale != 0) throw std::runtime_error("Rows: scaled numbers not handled");
        }
        client.isc_dsql_execute(status.Vector(), &transaction.Handle().handle, &statement.handle, dialect,
                                nullptr);
        fbtest::Check(status, "execute");
        for (;;) {
            const ISC_STATUS fetched =
                client.isc_dsql_fetch(status.Vector(), &statement.handle, SQLDA_VERSION1, output.get());
            // 100 means that no row is left and is not an error, so it is tested before the status
            // check.
            if (fetched == 100) break;
            fbtest::Check(status, "fetch");
            Row& row = rows.emplace_back();
            for (int i = 0; i < columns; ++i) {
                const XSQLVAR& var = output[i];
                const char* data = buffers[i].data();
                // The argument only selects the type. memcpy is used because a character buffer
                // need not be aligned for it.
                auto as = [data]<typename T>(T) {
                    T value;
                    std::memcpy(&value, data, sizeof value);
                    return value;
                };
                // A negative indicator means NULL. The buffer then holds no value for this row, so
                // it must not be read.
                if (indicators[i] < 0) {
                    row.emplace_back();
                    continue;
                }
                // The low bit of sqltype only says that the column may be NULL: 453 and 452 are
                // both SQL_TEXT.
                switch (var.sqltype & ~1) {
                case SQL_TEXT: {
                    std::string text(data, static_cast<size_t>(var.sqllen));
                    // For "AB  " the last non-space is at 1 and the erase starts at 2. With
                    // nothing but spaces, npos + 1 wraps to 0 and the text becomes empty.
                    text.erase(text.find_last_not_of(' ') + 1);
                    row.emplace_back(std::move(text));
                    break;
                }
                case SQL_VARYING:
                    row.emplace_back(std::string(data + 2, static_cast<size_t>(as(short{}))));
                    break;
                case SQL_SHORT:
                    row.emplace_back(std::to_string(as(short{})));
                    break;
                case SQL_LONG:
                    row.emplace_back(std::to_string(as(ISC_LONG{})));
                    break;
                case SQL_INT64:
                    row.emplace_back(std::to_string(as(ISC_INT64{})));
                    break;
                case SQL_TYPE_DATE:
                    row.emplace_back(DateText(as(ISC_DATE{})));
                    break;
                case SQL_BLOB:
                    // The row holds only the blob's id, so the content is fetched while the
                    // transaction is still open.
                    row.emplace_back(BlobReader::ReadBlob(attachment, transaction, as(ISC_QUAD{})));
                    break;
                default:
                    // Throwing makes an unsupported column type show up at once instead of being
                    // compared wrongly.
                    throw std::runtime_error("Rows: column type " + std::to_string(var.sqltype) +
                                             " not handled");
                }
            }
        }
    }
    transaction.Commit();
    return rows;
}

} // namespace dbrows
