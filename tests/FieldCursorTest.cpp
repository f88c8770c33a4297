// The cursor for big-endian fields: values in order, a failure that sticks
// with the offset left before it, runs cut to the data, and a failure never
// taken that ends the program.
#include "FieldCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Fields("\x12\x34\x56\x78\x9A\xBC\xDE", 7);

TEST(FieldCursor, ReadsBigEndianFieldsInOrder)
{
    TFieldCursor In(Fields);
    EXPECT_EQ(In.Word(), 0x1234u);
    EXPECT_EQ(In.Long(), 0x56789ABCu);
    EXPECT_EQ(In.Byte(), 0xDEu);
    EXPECT_EQ(In.Offset(), 7u);
    EXPECT_EQ(In.Left(), 0u);
    EXPECT_FALSE(In.TakeError());
}

TEST(FieldCursor, AStartPastTheEndStandsAtTheEnd)
{
    TFieldCursor In(Fields, 100);
    EXPECT_EQ(In.Offset(), Fields.size());
    EXPECT_EQ(In.Byte(), 0u);
    EXPECT_TRUE(In.TakeError());
}

// Each read that does not fit fails whole, and every read after it, though
// it would fit, gives nothing: the offset is where the first failure began.
TEST(FieldCursor, TheFirstFailureSticksAndKeepsItsOffset)
{
    struct TCase {
        const char* Name;
        void (*Read)(TFieldCursor&);
        std::size_t OffsetAfter;
    };
    const TCase Cases[] = {
        {"a long over the end", [](TFieldCursor& In) { In.Skip(4); EXPECT_EQ(In.Long(), 0u); }, 4},
        {"a word over the end", [](TFieldCursor& In) { In.Skip(6); EXPECT_EQ(In.Word(), 0u); }, 6},
        {"a run over the end", [](TFieldCursor& In) { In.Skip(2); EXPECT_EQ(In.Take(6), ""); }, 2},
        {"a skip of more than there is", [](TFieldCursor& In) { In.Skip(uint64_t(1) << 40); }, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFieldCursor In(Fields);
        Case.Read(In);
        EXPECT_TRUE(In.Failed());
        EXPECT_EQ(In.Byte(), 0u) << "a byte that would fit reads nothing after a failure";
        EXPECT_EQ(In.Take(0), "");
        EXPECT_EQ(In.TakeUpTo(1), "");
        EXPECT_EQ(In.Offset(), Case.OffsetAfter);
        EXPECT_TRUE(In.TakeError());
        EXPECT_FALSE(In.TakeError()) << "taken once";
    }
}

TEST(FieldCursor, ReadsGoOnFromTheOffsetOnceTheFailureIsTaken)
{
    TFieldCursor In(Fields, 4);
    EXPECT_EQ(In.Long(), 0u);
    ASSERT_TRUE(In.TakeError());
    EXPECT_EQ(In.Word(), 0x9ABCu);
    EXPECT_FALSE(In.TakeError());
}

TEST(FieldCursor, TakeUpToGivesWhatIsThereAndNeverFails)
{
    TFieldCursor In(Fields, 5);
    EXPECT_EQ(In.TakeUpTo(10), std::string("\xBC\xDE", 2));
    EXPECT_EQ(In.TakeUpTo(10), "");
    EXPECT_EQ(In.Offset(), 7u);
    EXPECT_FALSE(In.Failed());
}

TEST(FieldCursorDeathTest, AFailureNeverTakenEndsTheProgram)
{
    EXPECT_DEATH(
        {
            TFieldCursor In(Fields, 6);
            In.Word();
        },
        "a short read was never taken");
}

} // namespace
