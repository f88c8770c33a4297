#include "AMOSLibraries.h"

namespace {

// How the /t= table's base is found: a name stored at a known code.
constexpr uint32_t ResumeNextCode = 0xE0;
constexpr std::string_view ResumeNextName = "resume ne";
// A stored name holds 31 characters at most, "!" not counted.
constexpr std::size_t StoredNameLength = 31;

} // namespace

std::string WrittenName(std::string_view StoredName)
{
    const auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; };
    std::string Text;
    char Previous = ' ';
    for (char C : StoredName) {
        if (C == '!') {
            Previous = '!';
            continue;
        }
        Previous = Previous == ' ' ? Upper(C) : C;
        Text += Previous;
    }
    if (!Text.empty())
        Text[0] = Upper(Text[0]);
    return Text;
}

bool IsInstruction(std::string_view Parameters)
{
    return !Parameters.empty() && Parameters[0] == 'I';
}

bool TTableNames::Use(std::string NewBytes)
{
    Bytes = std::move(NewBytes);
    const std::size_t Hit = Bytes.find(ResumeNextName);
    IsLoaded = Hit != std::string::npos;
    // Codes are byte distances in the table, so one known name fixes its base.
    TableOffset = IsLoaded ? static_cast<uint32_t>(Hit + 1) - ResumeNextCode : 0;
    return IsLoaded;
}

std::string TTableNames::Name(int32_t ID) const
{
    if (!IsLoaded || ID > static_cast<int64_t>(Bytes.size()))
        return {};
    const uint64_t Start = static_cast<uint32_t>(static_cast<uint32_t>(ID) + TableOffset);
    std::string Stored;
    // The name's characters so far: all but "!".
    std::size_t Kept = 0;
    for (uint64_t Pos = Start; Pos >= 1 && Pos <= Bytes.size(); ++Pos) {
        const unsigned char Byte = static_cast<unsigned char>(Bytes[Pos - 1]);
        const char C = static_cast<char>(Byte & 0x7F);
        if (C < 32 || Kept >= StoredNameLength)
            break;
        Stored += C;
        Kept += C != '!';
        if ((Byte & 0x80) != 0)
            break;
    }
    return WrittenName(Stored);
}
