/*
 * Checks that StrToInt converts whole decimal and hexadecimal texts within the 32-bit range and
 * otherwise raises an error quoting the text.
 */
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToInt, ConvertsDecimalAndHexadecimalText)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"3", 3}, {"-1", -1}, {"+7", 7}, {"  12", 12}, {"$1F", 31}, {"0x10", 16},
                          {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesAnythingElseNamingTheText)
{
    // Leading blanks are accepted above, but the trailing one in "3 " is not. 2147483648 is one
    // above the largest int.
    for (const char* text : {"", "abc", "3 ", "1.5", "2147483648", "-", "$"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, std::string("'") + text + "' is not a valid integer value");
        }
    }
}

} // namespace
