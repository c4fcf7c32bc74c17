// The program's text is 8-bit, in the Windows ANSI code page (1252); the
// widgets hold Unicode. These convert at the boundary between the two.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FromAnsi(std::string_view text);
// Characters that the code page lacks become "?", as Windows turns them.
std::string ToAnsi(const QString& text);
