// How lines are stored, apart from how they are listed: a record's stated
// end, whether a reading kept in step, and a procedure body that holds no tokens.
#include "LineRecords.h"

#include "AmosBytes.h"

#include <gtest/gtest.h>

using namespace Amos;

namespace {

constexpr uint16_t Cls = 0x0BAE;

TEST(LineRecords, AReadingKeepsInStepWhenItEndsAtTheStatedEndOnAnEndCode)
{
    const std::string Early = Bytes({4, 1}) + Word(Cls) + Word(0) + Word(0);
    const struct {
        const char* What;
        std::string Record;
        int32_t ReadTo; // the reading's end, from the record's start
        bool InStep;
    } Cases[] = {
        {"read to its end", Line(Word(Cls)), 6, true},
        {"read past its end", Line(Word(Cls)), 8, false},
        {"an end code a word early", Early, 6, false},
        {"read to the stated end, with no end code there", Bytes({3, 1}) + Word(Cls) + Word(Cls), 6, false},
        {"a length too short to hold an end code", Bytes({1, 1}) + Word(0), 2, false},
    };
    for (const auto& Case : Cases) {
        const std::string Data = Case.Record + Line(Word(Cls));
        EXPECT_EQ(InStep(Data, 1, 1 + Case.ReadTo), Case.InStep) << Case.What;
        EXPECT_EQ(StatedLineEnd(Data, 1), 1 + 2 * static_cast<unsigned char>(Case.Record[0])) << Case.What;
    }
}

// A procedure header line of Flags, whose distance leads Distance bytes on
// from behind itself, with the name "p".
std::string Header(int32_t Distance, int Flags)
{
    return Line(Word(ProcedureCode) + Long(Distance) + Word(0) + Bytes({Flags, 0}) + Name(0x0006, "p", 0x80));
}

TEST(LineRecords, AProcedureBodyIsUnreadableOnlyWhenItsFlagsAndDistanceSaySo)
{
    const std::string Body = Bytes({0x22, 0x5B, 0x4E, 0x75});
    const std::string After = Line(Word(EndProcCode)) + Line(Word(Cls));
    // The distance counts from behind itself (the header's sixth byte) to the End Proc line.
    const int32_t HeaderSize = static_cast<int32_t>(Header(0, 0).size());
    const int32_t ToEndProc = HeaderSize - 8 + static_cast<int32_t>(Body.size());
    const int64_t EndProcAt = 1 + HeaderSize + static_cast<int64_t>(Body.size());
    const struct {
        const char* What;
        int32_t Distance;
        int Flags;
        int64_t BodyEnd;
    } Cases[] = {
        {"machine code", ToEndProc, 0xD0, EndProcAt},
        {"either flag alone", ToEndProc, 0x10, EndProcAt},
        {"tokens", ToEndProc, 0x80, 0},
        {"a distance that leads to no End Proc line", ToEndProc + 2, 0xD0, 0},
        {"a distance that leads back into the header", 0, 0xD0, 0},
        {"a distance past the source", 1 << 20, 0xD0, 0},
    };
    for (const auto& Case : Cases) {
        const std::string Data = Header(Case.Distance, Case.Flags) + Body + After;
        ASSERT_TRUE(IsProcedureHeader(Data, 1));
        EXPECT_EQ(UnreadableBodyEnd(Data, 1, 1 + HeaderSize, static_cast<int64_t>(Data.size()) + 1), Case.BodyEnd) << Case.What;
    }
    EXPECT_FALSE(IsProcedureHeader(Line(Word(Cls)), 1));
}

} // namespace
