// TDatabase: a connection to a Firebird database through the client
// library, which is loaded at run time by file name on first connect.
#pragma once

#include "Component.h"
#include "StringList.h"

#include <memory>
#include <string>

class TTransaction;
namespace fb { struct Attachment; }

// A view on four lines of DBParams.
class TConnectParams {
public:
    explicit TConnectParams(TStrings& params) : params_(params) {}

    std::string UserName() const { return params_.Value("user_name"); }
    std::string Password() const { return params_.Value("password"); }
    std::string RoleName() const { return params_.Value("sql_role_name"); }
    std::string CharSet() const { return params_.Value("lc_ctype"); }

    // Each replaces the line of its name or appends one; empty removes it.
    void SetUserName(const std::string& value) { params_.SetValue("user_name", value); }
    void SetPassword(const std::string& value) { params_.SetValue("password", value); }
    void SetRoleName(const std::string& value) { params_.SetValue("sql_role_name", value); }
    // Stored with a to z turned into A to Z.
    void SetCharSet(const std::string& value);

private:
    TStrings& params_;
};

class TDatabase : public TComponent {
public:
    explicit TDatabase(TComponent* owner);
    // Disconnects; transactions still active are ended as their
    // TimeoutAction says.
    ~TDatabase() override;

    const std::string& DBName() const { return dbName_; }
    // Refused while connected with "Cannot perform operation -- DB is
    // currently open." unless the name stays the same.
    void SetDBName(const std::string& name);

    // name=value lines, turned into the attachment's parameters on connect.
    TStringList& DBParams() { return dbParams_; }
    TConnectParams ConnectParams() { return TConnectParams(dbParams_); }

    int SQLDialect() const { return sqlDialect_; }
    // A value below 1 is refused with "SQL Dialect invalid".
    void SetSQLDialect(int dialect);

    bool Connected() const;
    // Connecting when connected, or disconnecting when not, does nothing.
    // Connect refuses an empty DBName with "Database name is missing.".
    void SetConnected(bool connected);

    // Sends the server "CREATE DATABASE '<DBName>' " and every line of
    // DBParams followed by CR LF, under SQLDialect and outside any
    // transaction, and leaves the connection attached to the new database.
    // Refused while connected with "Cannot perform operation -- DB is
    // currently open.".
    void CreateDatabase();
    // Whether the create found a Firebird server of 2.1 or later, a new
    // database of on-disk structure 11.1 or later, and an attachment in
    // NONE, UNICODE_FSS or UTF8: false until a create computes it.
    bool UnicodeCapable() const { return unicodeCapable_; }
    // The character-set number of the attachment (database information item
    // isc_info_att_charset); -1 when the server's answer does not hold it.
    int AttachmentCharSet();
    // The major on-disk structure version of the attached database
    // (isc_info_ods_version: 12 for Firebird 3); -1 when the server's answer
    // does not hold it.
    int OdsMajorVersion();
    // Has the server delete the attached database and leaves the connection
    // detached. Refused when detached with "<owners>.<name>: Cannot perform
    // operation -- DB is not open.".
    void DropDatabase();

    // The client library's file name.
    std::string LibraryName = "libfbclient.so.2";

    // For the layer's own objects.
    fb::Attachment& Attachment();
    void AddTransaction(TTransaction* transaction);
    void RemoveTransaction(TTransaction* transaction);

private:
    void EndTransactions();
    // The answer to one database information item, from after its length.
    std::string DatabaseInfo(char item);

    std::string dbName_;
    TStringList dbParams_;
    int sqlDialect_ = 3;
    bool unicodeCapable_ = false;
    std::unique_ptr<fb::Attachment> attachment_;
    std::vector<TTransaction*> transactions_;
};
