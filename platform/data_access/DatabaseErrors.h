// The data-access layer's errors: one family, each with an SQL code.
#pragma once

#include "Exceptions.h"

class EDatabaseError : public Exception {
public:
    EDatabaseError(std::string message, int sqlCode = 0) : Exception(std::move(message)), SQLCode(sqlCode) {}
    int SQLCode;
};

// What the server reported: SQLCode is the server's SQL code.
class EServerError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The layer's own refusals: SQLCode is one of the layer's numbers below.
class EClientError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The layer's own error numbers, reported as SQLCode of its client errors.
enum ClientErrorCode : int {
    ceDatabaseNameMissing = 9001,
    ceDatabaseOpen = 9002,
    ceDatabaseClosed = 9003,
    ceTransactionActive = 9004,
    ceTransactionInactive = 9005,
    ceNoDatabase = 9006,
    ceNoTransaction = 9007,
    ceInvalidDialect = 9008,
    ceUnknownDpbConstant = 9009,
    ceParameterIndex = 9010,
    ceEmptyStatement = 9011,
    ceUnknownTpbConstant = 9012,
    ceParameterTooLong = 9013,
    ceNulInStatement = 9014,
};
