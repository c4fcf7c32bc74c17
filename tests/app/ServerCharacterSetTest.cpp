// The one server set-up, which the tests and scripts/run share, serves
// connections that name a character set: Windows-1252 text, the tool's own,
// goes into the trial database and comes back byte for byte, through the
// data-access layer and through isql alike.
#include "FirebirdFixture.h"
#include "RunCommand.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

class ServerCharacterSet : public fbtest::FirebirdTest {
protected:
    // The trial schema that scripts/run creates its database with.
    std::vector<std::string> TrialSchema() const
    {
        std::ifstream in(TRIAL_SCHEMA_FILE);
        std::string text, line;
        while (std::getline(in, line))
            if (line.rfind("--", 0) != 0) text += line + "\n";
        std::vector<std::string> statements;
        std::istringstream parts(text);
        std::string statement;
        while (std::getline(parts, statement, ';'))
            if (statement.find_first_not_of(" \r\n") != std::string::npos) statements.push_back(statement);
        return statements;
    }

    std::unique_ptr<TDatabase> ConnectWin1252() const
    {
        auto database = NewDatabase();
        database->DBParams().Add("lc_ctype=WIN1252");
        database->SetConnected(true);
        return database;
    }
};

// Accented letters, the euro sign, an en dash and "oe": every byte above 127.
const std::string accented = "Relat\xF3rio de promo\xE7\xF5"
                             "es \x96 S\xE3o Paulo, a\xE7\xFA"
                             "car e caf\xE9 a \x80 5, \x9C\xFF\xC0\xDF";
const std::string accentedInUtf8 = "Relat\xC3\xB3rio de promo\xC3\xA7\xC3\xB5"
                                   "es \xE2\x80\x93 S\xC3\xA3o Paulo, a\xC3\xA7\xC3\xBA"
                                   "car e caf\xC3\xA9 a \xE2\x82\xAC 5, \xC5\x93\xC3\xBF\xC3\x80\xC3\x9F";

TEST_F(ServerCharacterSet, AWin1252ConnectionStoresAndReadsBackAccentedTextByteForByte)
{
    {
        auto database = ConnectWin1252();
        for (const std::string& statement : TrialSchema())
            Execute(*database, {statement});
        // Columns of both kinds besides the schema's own (which have none):
        // the server must know the set to convert to and from UTF8.
        Execute(*database, {"CREATE TABLE TEXTS (T1252 VARCHAR(80) CHARACTER SET WIN1252, "
                            "TUTF8 VARCHAR(80) CHARACTER SET UTF8)"});
        Execute(*database,
                {"INSERT INTO GMENU (SIS_CODIGO, TAG_MENU, HELPCONTEXT_MENU, DESC_MENU) VALUES (1, 2, 3, '" +
                     accented + "')",
                 "INSERT INTO TEXTS (T1252, TUTF8) VALUES ('" + accented + "', '" + accented + "')"});
    }

    auto database = ConnectWin1252();
    EXPECT_EQ(QueryValue(*database, "SELECT DESC_MENU FROM GMENU"), accented);
    EXPECT_EQ(QueryValue(*database, "SELECT T1252 FROM TEXTS"), accented);
    EXPECT_EQ(QueryValue(*database, "SELECT TUTF8 FROM TEXTS"), accented);
    // The server converted for real: a UTF-8 connection reads the UTF-8 form.
    auto utf8Database = NewDatabase();
    utf8Database->DBParams().Add("lc_ctype=UTF8");
    utf8Database->SetConnected(true);
    EXPECT_EQ(QueryValue(*utf8Database, "SELECT TUTF8 FROM TEXTS"), accentedInUtf8);

    const std::string input = server_.dir + "/win1252-query.sql";
    std::ofstream(input) << "set heading off;\nselect desc_menu from gmenu;\nselect tutf8 from texts;\n";
    CommandRun isql = RunCommand("isql-fb -q -ch WIN1252 -user '" + server_.user + "' -password '" +
                                 server_.password + "' -i '" + input + "' '" + DBName() + "'");
    std::filesystem::remove(input);
    EXPECT_EQ(isql.status, 0) << isql.output;
    const size_t first = isql.output.find(accented);
    EXPECT_NE(first, std::string::npos) << isql.output;
    EXPECT_NE(isql.output.find(accented, first + accented.size()), std::string::npos) << isql.output;
}

} // namespace
