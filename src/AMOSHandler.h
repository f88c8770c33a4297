#pragma once
// The converter: reads a tokenised AMOS source and turns it into a listing.
#include "Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One dictionary entry. ID is a core code, or extension number * 65536 + offset.
struct TAMOSToken {
    int32_t ID = 0;
    std::string Text;
    uint8_t Increment = 0; // 16-bit words of inline data after the code
    uint8_t SkipBytes = 0; // bytes of inline data after the code
};

// Where Detokenize puts each decoded line, in order.
class TLineSink {
public:
    virtual void Add(std::string_view Text) = 0;

protected:
    ~TLineSink() = default;
};

// The decoded lines in order, held in memory as the listing file holds them,
// each followed by CR LF.
class TListing final : public TLineSink {
public:
    void Add(std::string_view Text) override;
    std::size_t Count() const { return LineCount; }
    std::vector<std::string> Lines() const;
    // The file's bytes: every line followed by CR LF.
    const std::string& Bytes() const { return FileBytes; }

private:
    std::string FileBytes;
    std::string Lengths; // each line's length as a base-128 varint
    std::size_t LineCount = 0;
};

// The four payload bytes of a floating-point constant as a number (exact).
float DecodeFloat(const uint8_t Bytes[4]);
// A decoded floating-point constant as the listing writes it: two decimals,
// at most eight significant digits, scientific notation from 1E08 on.
std::string FormatFloat(float Value);
// Reformat's tidying of a trimmed line: a line that is only "'" becomes empty;
// then " (", " -", " +", " ," and ", " are each replaced once over the line
// (left to right, the replaced text not scanned again), and "  " by " " until none is left.
// Works in place on the Size bytes at Text; gives the tidied size.
std::size_t TidyText(char* Text, std::size_t Size);

// The text of the line being decoded, in one buffer that keeps room in front
// of it, so that the line number and the indentation, known only as prefixes,
// are written without moving the text. Appends are inline and unchecked, the
// room for a whole line being made at its start: the decoder makes several
// per token.
class TLineText {
public:
    static constexpr std::size_t ShortCopy = 16;
    static constexpr std::size_t ShortPrefix = 32;

    // Empties the text, which starts after Front bytes of room and may then
    // grow by Room bytes, whatever the appends read or write past their ends.
    void Start(std::size_t Front, std::size_t Room)
    {
        if (Front + Room > Capacity)
            Reserve(Front + Room);
        Begin = End = Front;
    }
    // The room after the text: bytes written there join it through Keep.
    char* Free() { return &Buffer[End]; }
    void Keep(std::size_t Size) { End += Size; }
    // Room for Size more bytes of text, which the caller fills.
    char* Extend(std::size_t Size)
    {
        End += Size;
        return &Buffer[End - Size];
    }
    void Append(const char* Bytes, std::size_t Size) { std::memcpy(Extend(Size), Bytes, Size); }
    // Append for bytes that may be read ShortCopy bytes far, whatever Size is:
    // a short run is then copied as one fixed block, without a call. Writes
    // as far.
    void AppendPadded(const char* Bytes, std::size_t Size)
    {
        if (Size <= ShortCopy)
            std::memcpy(&Buffer[End], Bytes, ShortCopy);
        else
            std::memcpy(&Buffer[End], Bytes, Size);
        End += Size;
    }
    // AppendPadded that turns a to z into capitals, eight bytes at a time.
    void AppendUpperPadded(const char* Bytes, std::size_t Size)
    {
        for (std::size_t At = 0; At < Size; At += 8) {
            uint64_t Block;
            std::memcpy(&Block, Bytes + At, 8);
            // Per byte: the high bit of Lower is set for a to z only (no
            // carry crosses a byte: each sum stays below 0x100).
            const uint64_t Low7 = Block & 0x7F7F7F7F7F7F7F7Full;
            const uint64_t Lower = (Low7 + 0x1F1F1F1F1F1F1F1Full) & ~(Low7 + 0x0505050505050505ull) & ~Block & 0x8080808080808080ull;
            Block ^= Lower >> 2;
            std::memcpy(&Buffer[End + At], &Block, 8);
        }
        End += Size;
    }
    void Append(std::string_view Bytes) { Append(Bytes.data(), Bytes.size()); }
    // Append for a separator of at most one byte whose view points at that
    // byte even when empty: it is written either way, without a branch.
    void AppendSeparator(std::string_view Separator)
    {
        Buffer[End] = *Separator.data();
        End += Separator.size();
    }
    void Append(char C) { Append(&C, 1); }
    // Count bytes of C in front of the text; at most the room left there.
    void Prepend(std::size_t Count, char C)
    {
        // A short run as one fixed block that ends at the text, the room in front taking the rest.
        if (Count <= ShortPrefix && Begin >= ShortPrefix)
            std::memset(&Buffer[Begin - ShortPrefix], C, ShortPrefix);
        else
            std::memset(&Buffer[Begin - Count], C, Count);
        Begin -= Count;
    }
    // Bytes in front of the text; at most the room left there.
    void Prepend(std::string_view Bytes);
    char* Text() { return &Buffer[Begin]; }
    std::size_t Size() const { return End - Begin; }
    // Cuts the text to its first Size bytes.
    void Resize(std::size_t Size) { End = Begin + Size; }
    std::string_view View() const { return std::string_view(&Buffer[Begin], End - Begin); }

private:
    void Reserve(std::size_t Size);

    std::unique_ptr<char[]> Buffer;
    std::size_t Capacity = 0;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

class TAMOSHandler {
public:
    // Messages and the screen listing go to Out.
    explicit TAMOSHandler(std::ostream& Out);

    void GenerateTokenTable();
    void LoadTokenTable(const std::string& Filename);
    // LoadTokenTable on bytes already in memory; Filename only names them in messages.
    void UseTokenTable(const std::string& Filename, std::string Bytes);
    bool ReadFile(const std::string& Filename);
    // ReadFile on bytes already in memory; Filename only names them in messages.
    bool ReadSource(const std::string& Filename, std::string Bytes);
    // Decodes the source into the listing file Filename, written as it is
    // decoded; with no name, only the screen listing is made.
    bool SaveFile(const std::string& Filename);
    TListing Detokenize();
    void Detokenize(TLineSink& Listing);

    // The first registered entry for the key, or null.
    const TAMOSToken* FindToken(int32_t ID) const;
    std::size_t TokenCount() const { return Tokens.size(); }
    // The keyword name a loaded token table gives for a core code; empty when none.
    std::string GetTableTokenName(int32_t ID) const;
    // Decodes the line record at ReadPos and moves past it; the text stays valid until the next call.
    std::string_view DecodeLine();

    bool Reformat = false;
    bool BreakOnError = false;
    bool Verbose = false;
    bool LineNumbers = false;
    bool TableLoaded = false;

private:
    // Working state of one DecodeLine call; In reads the line's bytes.
    template <class TCursor>
    struct TLineState {
        TCursor In;
        int32_t StartPos;
        int32_t WordCount;
        std::string_view Separator;
    };

    // How the line decoder treats one core code: a kind of its own, or a
    // keyword's listed text and inline data.
    struct TCodeEntry {
        const char* Text = nullptr;
        uint32_t Size = 0;
        uint8_t Kind = 0;
        uint8_t Increment = 0;
        uint8_t SkipBytes = 0;
    };

    bool UseSource(const std::string& Filename, TFileBytes Bytes);
    void AddToken(int32_t ID, const std::string& Text, uint8_t Increment, uint8_t SkipBytes);
    // Fills CodeTable from the dictionary as it stands.
    void BuildCodeTable();
    // The tokens of the line, up to its stated length or its end; gives its indentation.
    template <class TCursor>
    int32_t DecodeTokens(TLineState<TCursor>& State);
    // The name or string at the cursor; it lies in Data.
    template <class TCursor>
    std::string_view ReadName(TLineState<TCursor>& State, bool WithFlags, int32_t& Flags);
    template <class TCursor>
    void DecodeName(TLineState<TCursor>& State, bool IsLabel);
    template <class TCursor>
    void DecodeQuoted(TLineState<TCursor>& State, char Quote);
    template <class TCursor>
    void DecodeComment(TLineState<TCursor>& State, int32_t Code);
    template <class TCursor>
    void DecodeFloatConstant(TLineState<TCursor>& State);
    // False when the line must end at once (compiled code).
    template <class TCursor>
    bool DecodeExtension(TLineState<TCursor>& State);
    // Moves past a keyword's inline data, which is not listed.
    template <class TCursor>
    void SkipInlineData(TLineState<TCursor>& State, uint8_t Increment, uint8_t SkipBytes);
    // A keyword without a dictionary text: named by the token table, or unknown.
    void DecodeUnlistedKeyword(int32_t Code, int32_t StartPos);
    void ReportUnknown(int32_t StartPos);
    void FinishLine(int32_t Indentation);
    // The line's text with its line number in front.
    std::string_view NumberedLine(int32_t Counter);

    std::ostream& Out;
    bool Done = false;
    // The source's bytes, held by Source.
    TFileBytes Source;
    std::string_view Data;
    int32_t ReadPos = 0;
    int32_t SourceSize = 0;
    std::vector<TAMOSToken> Tokens;
    std::string TokenTable;
    uint32_t TokenTableOffset = 0;

    // Index + 1 into Tokens of the first entry for each core code (the index
    // of CoreIndex); 0 for none.
    std::vector<int32_t> CoreIndex;
    // The same for extension keys, which lie above the core codes.
    std::unordered_map<int32_t, int32_t> ExtensionIndex;
    // One entry per core code, so that the decoder finds what to do in one
    // look; emptied by every registration.
    std::vector<TCodeEntry> CodeTable;
    // The keyword texts CodeTable points to, followed by ShortCopy bytes of room.
    std::string KeywordTexts;
    // What one line may add to LineText at most, padding included.
    std::size_t LineRoom = 0;
    TLineText LineText;
};
