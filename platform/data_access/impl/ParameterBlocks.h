// The attachment's and the transaction's parameter blocks, built from the
// name=value lines that TDatabase::DBParams and TTransaction::TRParams hold.
#pragma once

#include <string>

class TStrings;

namespace fb {

// A name may carry the client's own prefix ("isc_dpb_user_name") or not
// ("user_name"). An unknown name raises EClientError "DPB Constant (<name>)
// is unknown."; a numeric item whose value is no integer raises
// EConvertError. The dialect always goes in as isc_dpb_sql_dialect.
std::string BuildDpb(const TStrings& params, int dialect);

// One name a line, with or without "isc_tpb_"; an unknown one raises
// EClientError "TPB Constant (<name>) is unknown.".
std::string BuildTpb(const TStrings& params);

} // namespace fb
