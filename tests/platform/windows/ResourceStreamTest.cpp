// Resources linked into the program, read in place by name and type.
#include "ResourceStream.h"

#include <gtest/gtest.h>

namespace {
// Twelve bytes and the literal's terminator: 5 for "first", the inner NUL and 6 for "second".
const char archive[] = "first\0second";
const char other[] = "other";
} // namespace

TEST(ResourceStreamTest, AStreamReadsTheRegisteredBytesInPlace)
{
    // The "- 1" drops the terminator: 13 - 1 = 12. The name "#1" is the one CreateFromID finds for
    // the number 1.
    RegisterResource("#1", RT_RCDATA, archive, sizeof archive - 1);
    auto stream = TResourceStream::CreateFromID(1, RT_RCDATA);
    // The same address means that nothing was copied, so the registered bytes must outlive the
    // stream.
    EXPECT_EQ(stream.Memory(), reinterpret_cast<const uint8_t*>(archive));
    EXPECT_EQ(stream.Size(), 12);
    char bytes[12];
    stream.ReadBuffer(bytes, 12);
    EXPECT_EQ(std::string(bytes, 12), std::string(archive, 12));
    // A write is refused by a count of 0, not by an exception.
    EXPECT_EQ(stream.Write("x", 1), 0);
    UnregisterResource("#1", RT_RCDATA);
}

TEST(ResourceStreamTest, NameAndTypeBothFindTheResourceAndALaterOneReplacesIt)
{
    RegisterResource("SCRIPT", RT_RCDATA, archive, 5);
    RegisterResource("SCRIPT", "TEXT", other, 5);
    EXPECT_EQ(TResourceStream("SCRIPT", RT_RCDATA).Memory(), reinterpret_cast<const uint8_t*>(archive));
    EXPECT_EQ(TResourceStream("SCRIPT", "TEXT").Memory(), reinterpret_cast<const uint8_t*>(other));
    // The same name and type again, with no unregistering in between: the size goes from 5 to 3,
    // so the new entry took the old one's place.
    RegisterResource("SCRIPT", RT_RCDATA, other, 3);
    EXPECT_EQ(TResourceStream("SCRIPT", RT_RCDATA).Size(), 3);
    UnregisterResource("SCRIPT", RT_RCDATA);
    UnregisterResource("SCRIPT", "TEXT");
}

TEST(ResourceStreamTest, AMissingResourceIsNotFound)
{
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {{"MISSING", "Resource MISSING not found"}, {"#7", "Resource #7 not found"}};
    for (const auto& c : cases) {
        try {
            TResourceStream stream(c.name, RT_RCDATA);
            ADD_FAILURE() << c.name << " found";
        } catch (const EResNotFound& error) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
}
