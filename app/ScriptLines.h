// The seed script's text as it is linked into the program, turned into the
// script component's lines.
#pragma once

#include "StringList.h"

#include <string_view>

// Lines split at LF, a CR right before the LF dropped; a final LF ends the
// last line. A CR anywhere else stays part of its line, and empty lines
// stay, so the lines come through as the script holds them.
void LoadScriptLines(std::string_view text, TStrings& lines);
