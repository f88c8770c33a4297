#include "SoundBanks.h"

#include "WavWriter.h"

#include <optional>

namespace {

// The sound at Offset of Data, Length bytes claimed; what the bank lacks of
// it is told and left out.
std::string_view TakeSound(std::string_view Data, uint64_t Offset, uint64_t Length, const std::string& Name, TBankOutput& Out)
{
    const std::string_view Sound = Offset > Data.size() ? std::string_view() : TFieldCursor(Data, static_cast<std::size_t>(Offset)).TakeUpTo(Length);
    if (Sound.size() < Length)
        Out.Problem(Name, "cut short, " + std::to_string(Length - Sound.size()) + " bytes missing");
    return Sound;
}

// Name as a WAV of the sound, and its index line.
void AddSound(const std::string& Name, uint32_t Rate, std::string_view Sound, const std::string& Note, TBankOutput& Out,
              std::optional<TSoundLoop> Loop = std::nullopt)
{
    if (!Out.Budget.Spend(Sound.size()))
        return;
    Out.Add(Name, EncodeWav(Rate, Sound, Loop));
    std::string Detail = "  " + Name + " " + std::to_string(Rate) + " Hz" + Note + ", " + std::to_string(Sound.size()) + " bytes";
    if (Loop)
        Detail += ", looped from byte " + std::to_string(Loop->Start) + " to " + std::to_string(Loop->End);
    Out.Detail(Detail);
}

const std::string Nominal = " (nominal)";

// An instrument's loop, LoopAt and SampleAt counted alike, Looped words
// long: a loop of 2 words or fewer is none. One that does not lie inside the
// sound is told and left out.
std::optional<TSoundLoop> InstrumentLoop(uint64_t SampleAt, uint64_t LoopAt, uint32_t Looped, std::size_t SoundSize,
                                         const std::string& Name, TBankOutput& Out)
{
    if (Looped <= 2)
        return std::nullopt;
    const uint64_t End = LoopAt + uint64_t(Looped) * 2;
    if (LoopAt < SampleAt || End > SampleAt + SoundSize) {
        Out.Problem(Name, "loop outside the sound, written without it");
        return std::nullopt;
    }
    return TSoundLoop{static_cast<uint32_t>(LoopAt - SampleAt), static_cast<uint32_t>(End - SampleAt)};
}

} // namespace

void ExportSamples(const TBank& Bank, TBankOutput& Out)
{
    const std::string_view Data = Bank.Data();
    TFieldCursor In(Data);
    const uint32_t Count = In.Word();
    // A bank without its count holds no samples.
    (void)In.TakeError();
    const std::vector<uint32_t> Offsets = ReadOffsets(In, Count);
    if (Offsets.size() < Count)
        Out.Problem("table of " + std::to_string(Count) + " samples holds " + std::to_string(Offsets.size()));
    const unsigned Digits = NumberDigits(Offsets.size(), 2);
    for (std::size_t At = 0; At < Offsets.size(); ++At) {
        TFieldCursor Sample(Data, Offsets[At]);
        const std::string_view NameBytes = Sample.TakeUpTo(8);
        const uint32_t Rate = Sample.Word();
        const uint32_t Length = Sample.Long();
        const std::string Name = Out.Prefix + "/" + NumberedName(At + 1, Digits, NameBytes) + ".wav";
        if (Sample.TakeError() || Offsets[At] > Data.size()) {
            Out.Problem(Name, "no sample header, not written");
            continue;
        }
        const std::string_view Sound = TakeSound(Data, Sample.Offset(), Length, Name, Out);
        if (Rate == 0)
            Out.Problem(Name, "stored at 0 Hz, written at a nominal " + std::to_string(NominalRate) + " Hz");
        AddSound(Name, Rate == 0 ? NominalRate : Rate, Sound, Rate == 0 ? " (nominal, stored as 0 Hz)" : "", Out);
    }
    Out.Written.push_back(Counted(Offsets.size(), "sample") + " in " + Out.Prefix + "/");
}

void ExportMusic(const TBank& Bank, TBankOutput& Out)
{
    const std::string_view Data = Bank.Data();
    TFieldCursor Header(Data);
    const uint32_t TableAt = Header.Long();
    if (Header.TakeError() || TableAt > Data.size()) {
        Out.Problem("instrument table past the bank's end");
        return;
    }
    TFieldCursor Table(Data, TableAt);
    const uint32_t Count = Table.Word();
    // A table without its count holds no instruments.
    (void)Table.TakeError();
    constexpr std::size_t EntrySize = 32;
    const unsigned Digits = NumberDigits(Count, 2);
    uint32_t Written = 0;
    for (uint32_t At = 0; At < Count && Table.Left() >= EntrySize; ++At, ++Written) {
        TFieldCursor Entry(Table.Take(EntrySize));
        const uint64_t SampleAt = uint64_t(TableAt) + Entry.Long();
        const uint64_t LoopAt = uint64_t(TableAt) + Entry.Long();
        const uint32_t PlayedFirst = Entry.Word();
        const uint32_t Looped = Entry.Word();
        Entry.Skip(2); // volume
        // The sound's own length, where the entry gives one; else what is played before any loop.
        const uint32_t Words = Entry.Word();
        const uint64_t Length = uint64_t(Words != 0 ? Words : PlayedFirst) * 2;
        const std::string Name = Out.Prefix + "/instruments/" + NumberedName(At + 1, Digits, Entry.Take(16)) + ".wav";
        if (Length == 0)
            Out.Problem(Name, "no length, written empty");
        const std::string_view Sound = TakeSound(Data, SampleAt, Length, Name, Out);
        AddSound(Name, NominalRate, Sound, Nominal, Out, InstrumentLoop(SampleAt, LoopAt, Looped, Sound.size(), Name, Out));
    }
    if (Written < Count)
        Out.Problem("instrument table of " + std::to_string(Count) + " entries holds " + std::to_string(Written));
    Out.Written.push_back(Counted(Written, "instrument") + " in " + Out.Prefix + "/instruments/ at a nominal " +
                          std::to_string(NominalRate) + " Hz");
}
