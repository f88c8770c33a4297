#pragma once
// The line decoder: one rule per kind of token. Included only by
// AMOSHandler.cpp, so that the compiler sees every rule and cursor in the one
// file that instantiates them, and folds the decoder into its caller.
#include "AMOSHandler.h"
#include "FileUtils.h"
#include "LineCursors.h"
#include "LineRecords.h"
#include "LineText.h"
#include "NumberText.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// What the line decoder does with a core code.
enum TCodeKind : uint8_t {
    KindUnlisted, // no dictionary text: the token table's name, or unknown, until met
    KindKeyword,  // the dictionary's text, no inline data
    KindKeywordWithData, // the same, and inline data to skip
    KindLongKeyword, // either, for a text longer than ShortCopy
    KindEndOfLine,
    KindName,
    KindLabel,
    KindBinary,
    KindDoubleQuoted,
    KindSingleQuoted,
    KindHexadecimal,
    KindDecimal,
    KindFloat,
    KindExtension,
    KindProcedure,
    KindComment,
    KindMarker, // an unknown code, once its marker is known
    KindCount
};

// Codes the line decoder handles itself, whatever the dictionary says of them.
constexpr struct {
    int32_t Code;
    TCodeKind Kind;
} DecoderCodes[] = {
    {0x0000, KindEndOfLine},
    {VariableCode, KindName},
    {LabelCode, KindLabel},
    {ProcedureCallCode, KindName},
    {LabelReferenceCode, KindName},
    {BinaryCode, KindBinary},
    {DoubleQuotedCode, KindDoubleQuoted},
    {SingleQuotedCode, KindSingleQuoted},
    {HexadecimalCode, KindHexadecimal},
    {DecimalCode, KindDecimal},
    {FloatCode, KindFloat},
    {ExtensionCode, KindExtension},
    {ProcedureCode, KindProcedure},
    {RemCode, KindComment},
    {ApostropheCode, KindComment},
};

constexpr int32_t CompiledCodeKey = 0x10006;

} // namespace

// One line's decoding, over the cursor that reads its bytes. Each kind of
// token has a rule of its own, which appends the token's text and hands the
// next token to its rule: the jump to a rule is made from the end of each
// rule, where it is foreseen better than from one place for all. The state
// of the line travels in the rules' arguments, so that it stays in registers:
// the bytes written through Out touch nothing else.
template <class TCursor>
class TLineDecoder {
public:
    // Decodes the line at In into Out: the indentation, the tokens up to the
    // line's stated length or its end, then the trimmed and, with Reformat,
    // tidied text. Gives the end of the text; In is left where the line ends.
    static char* Decode(TAMOSHandler& Handler, TCursor& In, char* Out);
    // Which of a code entry's rules are this decoder's.
    static constexpr int RuleSlot = std::is_same<TCursor, TInsideCursor>::value ? 1 : 0;
    // The rule for a kind of code, untyped as a code's entry keeps it.
    static void (*RuleAddress(TCodeKind Kind))() { return reinterpret_cast<void (*)()>(Rules[Kind]); }

private:
    using TCodeEntry = TAMOSHandler::TCodeEntry;
    // What the rules of one line share.
    struct TLine {
        TAMOSHandler& Handler;
        const TCodeEntry* Table;
        int32_t StartPos;
        std::string_view Separator;
        // The line's text so far begins here.
        const char* Text;
        // Where the cursor stands once the line has ended.
        TCursor End;
    };
    // A token's rule: the code has been read, Left words of the line are
    // left. Gives the end of the line's text. A rule returns only what its
    // last call gives, which the compiler makes a jump.
    using TRule = char* (*)(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);

    // The next token, while the line has words left.
    static char* Next(TLine& Line, TCursor In, char* Out, int32_t Left)
    {
        if (Left <= 1)
            return LastWord(Line, In, Out, Left);
        const int32_t Code = In.WordBE();
        return RuleOf(Line, Code)(Line, In, Out, Left - 1, Code);
    }
    // The line's last word is nearly always the code that ends it, which is
    // told from the count of words left rather than by the code's rule: a
    // test on a count in a register is settled sooner than a jump through
    // the table when the end of a line comes unforeseen.
    static char* LastWord(TLine& Line, TCursor In, char* Out, int32_t Left)
    {
        if (Left <= 0)
            return Stop(Line, In, Out);
        const int32_t Code = In.WordBE();
        if (Code == 0)
            return Stop(Line, In, Out);
        return RuleOf(Line, Code)(Line, In, Out, 0, Code);
    }
    static TRule RuleOf(const TLine& Line, int32_t Code) { return reinterpret_cast<TRule>(Line.Table[Code].Rules[RuleSlot]); }
    static char* Stop(TLine& Line, TCursor In, char* Out)
    {
        Line.End = In;
        return Out;
    }

    static char* Keyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* KeywordWithData(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* LongKeyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Unlisted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* EndOfLine(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Name(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    // The rest of a name's rule, once its length and flags are read: for a
    // name of any length.
    [[gnu::noinline]] static char* AnyName(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Length, int32_t Flags);
    static char* Label(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Binary(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* DoubleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* SingleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Hexadecimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Decimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Float(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Extension(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Procedure(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Comment(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Marker(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);

    // The rule for each kind, in the order of TCodeKind.
    static constexpr TRule Rules[KindCount] = {Unlisted, Keyword,  KeywordWithData, LongKeyword, EndOfLine,   Name,
                                               Label,    Binary,   DoubleQuoted,    SingleQuoted, Hexadecimal, Decimal,
                                               Float,    Extension, Procedure,      Comment,      Marker};

    // The length of the name, string or comment at the cursor, which moves
    // past its length (and flags) byte; its words are taken from Left.
    static int32_t RunLength(TCursor& In, int32_t& Left, bool WithFlags, int32_t& Flags);
    // The name or string at the cursor, which moves past it.
    static std::string_view ReadName(TCursor& In, int32_t& Left, bool WithFlags, int32_t& Flags)
    {
        return In.ZeroEndedRun(RunLength(In, Left, WithFlags, Flags));
    }
    static char* Quoted(TCursor& In, char* Out, int32_t& Left, char Quote);
    static char* AppendTypeSuffix(char* Out, int32_t Flags);
    // Trims the text that runs from Line.Text to End and, with Reformat,
    // tidies it to Place; gives its end.
    static char* FinishLine(const TLine& Line, char* End, char* Place);
};

// Inline, as DecodeLineAt is: a line's start and end then join the loop over
// the lines, which keeps their state in registers from one line to the next.
template <class TCursor>
inline char* TLineDecoder<TCursor>::Decode(TAMOSHandler& Handler, TCursor& In, char* Out)
{
    const int32_t StartPos = Handler.ReadPos;
    const int32_t Length = In.Byte();
    const int32_t Indentation = In.Byte();
    if (Indentation >= 2)
        Out = AppendBlanks(Out, static_cast<std::size_t>(Indentation - 1));
    char* const Text = Handler.Options.Reformat ? Handler.Lines.Draft() : Out;
    TLine Line{Handler, Handler.CodeTable.data(), StartPos, std::string_view("\r", Handler.Options.Reformat ? 1 : 0), Text, In};
    // The header is the first word.
    char* const End = Next(Line, In, Text, Length - 1);
    In = Line.End;
    return FinishLine(Line, End, Out);
}

template <class TCursor>
char* TLineDecoder<TCursor>::FinishLine(const TLine& Line, char* End, char* Place)
{
    while (End > Line.Text && IsBlankCode(End[-1]))
        --End;
    if (Line.Text == Place)
        return End;
    std::memset(End, 0, TidyChunk);
    return Place + TidyText(Line.Text, static_cast<std::size_t>(End - Line.Text), Place);
}

// Keywords, the most common tokens: the dictionary's text. A short text is
// copied as one block, without a call, so that the rule keeps nothing across
// one. Most keywords have no inline data: the next token is then read from
// where this one ends, without waiting for the code's entry.
template <class TCursor>
char* TLineDecoder<TCursor>::Keyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    std::memcpy(Out, Entry.Text, ShortCopy);
    return Next(Line, In, Out + Entry.Size, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::KeywordWithData(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    std::memcpy(Out, Entry.Text, ShortCopy);
    In.Skip(Entry.SkipBytes);
    return Next(Line, In, Out + Entry.Size, Left - Entry.Increment);
}

template <class TCursor>
char* TLineDecoder<TCursor>::LongKeyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    Out = Append(Out, Entry.Text, Entry.Size);
    In.Skip(Entry.SkipBytes);
    return Next(Line, In, Out, Left - Entry.Increment);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Unlisted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    Out = Line.Handler.DecodeUnlistedKeyword(Code, Line.StartPos, Line.Text, Out);
    return Next(Line, In, Out, Left);
}

// An unknown code's marker, as the code table keeps it once the code has
// been met: copied like a keyword's text, then reported like the first (the
// call made only when it reports, so that the rule needs no call otherwise).
template <class TCursor>
char* TLineDecoder<TCursor>::Marker(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    Out = AppendPadded(Out, Entry.Text, Entry.Size);
    if (Line.Handler.Options.BreakOnError)
        Line.Handler.ReportUnknown(Line.StartPos, std::string_view(Line.Text, static_cast<std::size_t>(Out - Line.Text)));
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::EndOfLine(TLine& Line, TCursor In, char* Out, int32_t, int32_t)
{
    return Stop(Line, In, Out);
}

// Inline: names and strings are the most common tokens after keywords.
template <class TCursor>
inline int32_t TLineDecoder<TCursor>::RunLength(TCursor& In, int32_t& Left, bool WithFlags, int32_t& Flags)
{
    int32_t Length = In.Byte();
    Length += Length & 1;
    if (WithFlags) {
        Flags = In.Byte();
        Left -= Length / 2 + 2;
    } else {
        Left -= Length / 2 + 1;
    }
    return Length;
}

// Most names fit one block: they are read and made capitals as one, and the
// rest are left to AnyName, out of line, so that this rule has no loop and
// keeps to the registers it need not save.
template <class TCursor>
char* TLineDecoder<TCursor>::Name(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    In.Skip(2);
    int32_t Flags = 0;
    const int32_t Length = RunLength(In, Left, true, Flags);
    std::string_view Text;
    if (!In.ShortZeroEndedRun(Length, Text))
        return AnyName(Line, In, Out, Left, Length, Flags);
    Out = AppendUpperBlock(Out, Text.data(), Text.size());
    return Next(Line, In, AppendTypeSuffix(Out, Flags), Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::AnyName(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Length, int32_t Flags)
{
    const std::string_view Text = In.ZeroEndedRun(Length);
    Out = AppendUpperPadded(Out, Text.data(), Text.size());
    return Next(Line, In, AppendTypeSuffix(Out, Flags), Left);
}

// "#" for a float, else "$" for a string, else nothing: written whatever it
// is, kept only when it is one of them.
template <class TCursor>
inline char* TLineDecoder<TCursor>::AppendTypeSuffix(char* Out, int32_t Flags)
{
    const char Suffix = "\0#$#"[Flags & 3];
    *Out = Suffix;
    return Out + (Suffix != '\0');
}

template <class TCursor>
char* TLineDecoder<TCursor>::Label(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    In.Skip(2);
    Out = AppendSeparator(Out, Line.Separator);
    int32_t Flags = 0;
    const std::string_view Name = ReadName(In, Left, true, Flags);
    Out = AppendUpperPadded(Out, Name.data(), Name.size());
    Out = Append(Out, ": ", 2);
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Binary(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Append(Out, "<%>", 3);
    Out += WriteDecimal(Out, In.LongBE());
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
inline char* TLineDecoder<TCursor>::Quoted(TCursor& In, char* Out, int32_t& Left, char Quote)
{
    In.Skip(1);
    int32_t Flags = 0;
    Out = Append(Out, Quote);
    const std::string_view Text = ReadName(In, Left, false, Flags);
    Out = AppendPadded(Out, Text.data(), Text.size());
    return Append(Out, Quote);
}

template <class TCursor>
char* TLineDecoder<TCursor>::DoubleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Quoted(In, Out, Left, '"');
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::SingleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Quoted(In, Out, Left, '\'');
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Hexadecimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    char Digits[8];
    Out = Append(Out, '$');
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(In.LongBE()), 4));
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Decimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out += WriteDecimal(Out, In.LongBE());
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Float(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    uint8_t Bytes[4];
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(In.Byte());
    Out += WriteFloat(Out, Bytes);
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Extension(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    TAMOSHandler& Handler = Line.Handler;
    const int32_t Number = In.Byte();
    In.Skip(1);
    const int32_t Key = Number * 65536 + In.WordBE();
    if (Key == CompiledCodeKey) {
        // The line ends here, and the listing with it.
        Handler.MeetCompiledCode();
        return Stop(Line, In, Out);
    }
    const TAMOSToken* Token = Handler.FindToken(Key);
    if (Token != nullptr && !Token->Text.empty()) {
        Out = Append(Out, Token->Text);
        In.Skip(Token->SkipBytes);
        return Next(Line, In, Out, Left - Token->Increment);
    }
    char Digits[8];
    Out = Append(Out, UnknownExtendedMarker);
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(Key), 6));
    Out = Append(Out, '>');
    Handler.ReportUnknown(Line.StartPos, std::string_view(Line.Text, static_cast<std::size_t>(Out - Line.Text)));
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Procedure(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    // The header's data, none of it listed.
    In.Skip(ProcedureDataBytes);
    Out = AppendSeparator(Out, Line.Separator);
    Out = Append(Out, "Procedure ", 10);
    return Next(Line, In, Out, Left - ProcedureDataBytes / 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Comment(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    if (Entry.Text != nullptr)
        Out = AppendPadded(Out, Entry.Text, Entry.Size);
    else
        Out = Append(Out, Line.Handler.GetTableTokenName(Code));
    In.Skip(1);
    int32_t Flags = 0;
    const std::string_view Text = In.TrimmedZeroEndedRun(RunLength(In, Left, false, Flags));
    Out = AppendWindowed(Out, Text.data(), Text.size());
    return Next(Line, In, Out, Left);
}
