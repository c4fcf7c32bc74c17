// The catalogue check: confirms that a seed script and a report archive have
// the form, order, counts and invariants that the tool relies on, and that the
// script's blob references tile the archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The broken invariants, one message each, naming what broke (the line, the
// statement, the blob reference or the document); empty when all hold. Both
// arguments are the files' bytes, unchanged.
std::vector<std::string> CheckCatalogue(std::string_view script, std::string_view archive);
