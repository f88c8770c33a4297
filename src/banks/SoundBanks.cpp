#include "SoundBanks.h"

#include "WavWriter.h"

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
void AddSound(const std::string& Name, uint32_t Rate, std::string_view Sound, const std::string& Note, TBankOutput& Out)
{
    if (!Out.Budget.Spend(Sound.size()))
        return;
    Out.Add(Name, EncodeWav(Rate, Sound));
    Out.Details.push_back("  " + Name.substr(Out.Prefix.size() + 1) + " " + std::to_string(Rate) + " Hz" + Note + ", " +
                          std::to_string(Sound.size()) + " bytes");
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
        AddSound(Name, Rate, TakeSound(Data, Sample.Offset(), Length, Name, Out), "", Out);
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
        Entry.Skip(4 + 2 + 2 + 2); // loop offset, lengths played first and looped, volume
        const uint64_t Length = uint64_t(Entry.Word()) * 2;
        const std::string Name = Out.Prefix + "/instruments/" + NumberedName(At + 1, Digits, Entry.Take(16)) + ".wav";
        AddSound(Name, MusicRate, TakeSound(Data, SampleAt, Length, Name, Out), " (nominal)", Out);
    }
    if (Written < Count)
        Out.Problem("instrument table of " + std::to_string(Count) + " entries holds " + std::to_string(Written));
    Out.Written.push_back(Counted(Written, "instrument") + " in " + Out.Prefix + "/instruments/ at a nominal " +
                          std::to_string(MusicRate) + " Hz");
}
