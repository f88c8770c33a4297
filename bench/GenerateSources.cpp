// Writes AMOS sources for the benchmark: programs of any size with the token
// mix of real ones, a folder of small programs, and a token table file.
//
//   GenerateSources source FILE BYTES [SEED]   one program of about BYTES of tokenised source
//   GenerateSources folder DIR COUNT [SEED]    COUNT small programs, DIR/prog00001.amos ...
//   GenerateSources table FILE                 a file holding AMOS's token table, for /t=
//
// The same arguments always give the same bytes.
#include "AmosBytes.h"
#include "KeywordTables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Token codes of the AMOS language that the statements below are built from.
enum : uint16_t {
    CodeVariable = 0x0006,
    CodeLabel = 0x000C,
    CodeProcedureCall = 0x0012,
    CodeLabelReference = 0x0018,
    CodeDoubleQuoted = 0x0026,
    CodeSingleQuoted = 0x002E,
    CodeColon = 0x0054,
    CodeComma = 0x005C,
    CodeSemicolon = 0x0064,
    CodeOpen = 0x0074,
    CodeClose = 0x007C,
    CodeOpenBracket = 0x0084,
    CodeCloseBracket = 0x008C,
    CodeTo = 0x0094,
    CodeFor = 0x023C,
    CodeNext = 0x0246,
    CodeRepeat = 0x0250,
    CodeUntil = 0x025C,
    CodeWhile = 0x0268,
    CodeWend = 0x0274,
    CodeDo = 0x027E,
    CodeLoop = 0x0286,
    CodeExitIf = 0x0290,
    CodeExit = 0x029E,
    CodeGoto = 0x02A8,
    CodeGosub = 0x02B2,
    CodeIf = 0x02BE,
    CodeThen = 0x02C6,
    CodeElse = 0x02D0,
    CodeEndIf = 0x02DA,
    CodeOn = 0x0316,
    CodeStep = 0x0356,
    CodeProcedure = 0x0376,
    CodeEndProc = 0x0390,
    CodeData = 0x0404,
    CodePrint = 0x0476,
    CodeRem = 0x064A,
    CodeApostropheRem = 0x0652,
    CodeEquals = 0xFFA2,
    CodeMinus = 0xFFCA,
};

// Operators that Expression puts between two terms. 0xFFA2 and 0xFFCA are also CodeEquals and
// CodeMinus, which the statements use for assignment and for a leading minus.
const uint16_t Operators[] = {0xFF4C, 0xFF58, 0xFF66, 0xFF7A, 0xFF8E, 0xFFA2, 0xFFAC,
                              0xFFB6, 0xFFC0, 0xFFCA, 0xFFD4, 0xFFE2, 0xFFEC, 0xFFF6};
// No dictionary entry and no table name: listed as unknown, as real programs often are.
constexpr uint16_t UnknownCode = 0x2C10;
// Simple joins this with a token offset into one key: 3 << 16 | 0x0010 gives 0x00030010.
constexpr int UnknownExtension = 3;
// Counted in two-byte words, and kept below 256 because a line record states its length in one
// byte.
constexpr int MaxLineWords = 250;

// One stream of draws shared by everything that builds a program. Each draw moves the stream on,
// so adding, removing or reordering a draw changes all the output after it.
class TRandom {
public:
    explicit TRandom(uint64_t Seed) : Engine(Seed) {}
    // 0 .. Limit - 1; the engine's raw output keeps the bytes the same on every platform.
    uint32_t Below(uint32_t Limit) { return static_cast<uint32_t>(Engine() % Limit); }
    // Uses one draw whatever the answer; 0 is never true and 100 always is.
    bool Percent(uint32_t Chance) { return Below(100) < Chance; }

private:
    // The C++ standard fixes this engine's sequence but not that of its distributions, so Below
    // takes a plain remainder instead.
    std::mt19937_64 Engine;
};

// Builds one program line by line; blocks opened by a line are closed by later ones.
class TProgramWriter {
public:
    explicit TProgramWriter(uint64_t Seed) : Random(Seed)
    {
        // The two remark codes are left out because a remark carries its text with it; only
        // Comment writes them, through TextToken.
        for (const TTokenDefinition& Entry : BuiltInKeywords)
            if (Entry.ID != CodeRem && Entry.ID != CodeApostropheRem)
                Keywords.push_back(static_cast<uint16_t>(Entry.ID));
        // An ID above 0xFFFF holds an extension number in its high half and the token's offset in
        // the low half. Simple takes the two apart again.
        for (const TTokenDefinition& Entry : FixedTokens)
            if (Entry.ID > 0xFFFF)
                Extensions.push_back(Entry.ID);
        // Variables, procedure calls and procedure headings all pick from this one pool, so names
        // recur through the program. Two entries may be equal.
        for (int I = 0; I < 300; ++I)
            Names.push_back(MakeName());
    }

    // The next line record: length byte, indentation byte, tokens, end code.
    std::string NextLine()
    {
        for (;;) {
            Tokens.clear();
            const int Indentation = Statement();
            // The 2 stands for the words around the tokens: one for the length and indentation
            // bytes, one for the end code. So 496 bytes of tokens make 250 words and pass, while
            // 498 are refused and a new statement is drawn.
            if (Tokens.size() / 2 + 2 <= MaxLineWords)
                return Amos::Line(Tokens, Indentation);
        }
    }

    // Lines that close every open block, so the program ends as a whole.
    std::string CloseAll()
    {
        std::string Lines;
        while (!Open.empty()) {
            Tokens.clear();
            CloseBlock();
            // CloseBlock has already popped the block, so the closer gets its opener's
            // indentation: with two blocks open, the closing lines get 2 and then 1.
            Lines += Amos::Line(Tokens, static_cast<int>(Open.size()) + 1);
        }
        return Lines;
    }

private:
    std::string MakeName()
    {
        static const char* const Parts[] = {"sc", "x", "y", "pos", "col", "ink", "bob", "spr", "lev", "n",
                                            "count", "tmp", "_", "a", "b", "i", "j", "k", "name", "file"};
        std::string Name = Parts[Random.Below(20)];
        // Up to two more parts and sometimes a digit, as in "bob", "x" and 7 giving "bobx7". The
        // literal 20 must stay equal to the number of Parts.
        for (uint32_t More = Random.Below(3); More > 0; --More)
            Name += Parts[Random.Below(20)];
        if (Random.Percent(20))
            Name += static_cast<char>('0' + Random.Below(10));
        return Name;
    }

    std::string RandomText(uint32_t MaxLength)
    {
        static const char Characters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  ,.;:()+-*/=<>!?'#$%&\"";
        std::string Text;
        // The length runs from 0 to MaxLength inclusive. About one character in fifty lies in 0xC0
        // to 0xFE, outside ASCII; the - 1 keeps the array's closing zero out of the text.
        for (uint32_t Length = Random.Below(MaxLength + 1); Length > 0; --Length)
            Text += Random.Percent(2) ? static_cast<char>(0xC0 + Random.Below(0x3F))
                                      : Characters[Random.Below(sizeof Characters - 1)];
        return Text;
    }

    void Code(uint16_t Value) { Tokens += Amos::Word(Value); }

    void NameToken(uint16_t TokenCode, const std::string& Text, int Flags) { Tokens += Amos::Name(TokenCode, Text, Flags); }

    void Variable()
    {
        // Most variables are integers; "#" and "$" flags and both bits together occur too.
        static const int FlagChoices[] = {0, 0, 0, 0, 0, 1, 2, 2, 3};
        // The flags are drawn at each use and not kept with the name, so one name can occur as an
        // integer here and as a string elsewhere.
        NameToken(CodeVariable, Names[Random.Below(static_cast<uint32_t>(Names.size()))], FlagChoices[Random.Below(9)]);
    }

    // Definitions and references draw from the same fifty names independently, so a reference may
    // have no label to match it, and a label may be defined more than once.
    void Label(uint16_t TokenCode) { NameToken(TokenCode, "lab" + std::to_string(Random.Below(50)), 0); }

    void TextToken(uint16_t TokenCode, const std::string& Text) { Tokens += Amos::Text(TokenCode, Text); }

    // Inline data the decoder steps over unread.
    void WithData(uint16_t TokenCode, int Bytes)
    {
        // The byte count must be the one a reader steps over for this token, or it would take data
        // for tokens. The content is random and points at nothing.
        std::string Data;
        for (int I = 0; I < Bytes; ++I)
            Data += static_cast<char>(Random.Below(256));
        Tokens += Amos::WithData(TokenCode, Data);
    }

    void Constant()
    {
        switch (Random.Below(10)) {
        case 0:
            // Half of the values fit in 16 bits. The others use the full width, and those above
            // 0x7FFFFFFF become negative in the cast with the same bits.
            Tokens += Amos::Hexadecimal(static_cast<int32_t>(Random.Percent(50) ? Random.Below(0x10000) : Random.Below(0xFFFFFFFF)));
            break;
        case 1:
            Tokens += Amos::Binary(static_cast<int32_t>(Random.Below(256)));
            break;
        case 2:
        case 3: {
            // Motorola fast floating point: normalised mantissa, exponent biased by 64.
            const uint32_t Mantissa = Random.Percent(5) ? 0 : 0x800000 | Random.Below(0x800000);
            // The low byte holds the sign in bit 7 and the exponent below it. The exponent is 56
            // to 95, that is -8 to 31 without the bias, so it never reaches the sign bit. For
            // example, mantissa 0x800000 with exponent 65 gives 0x80000041, which is 1.0.
            const uint32_t SignAndExponent = (Random.Percent(20) ? 0x80 : 0) | (56 + Random.Below(40));
            Tokens += Amos::Float(Mantissa << 8 | SignAndExponent);
            break;
        }
        default:
            Tokens += Amos::Decimal(Random.Percent(10) ? -static_cast<int32_t>(Random.Below(100000))
                                                       : static_cast<int32_t>(Random.Below(Random.Percent(70) ? 100 : 1000000)));
            break;
        }
    }

    void Term(int Depth)
    {
        // Depth ends the recursion: at depth 2 only variables and constants can be drawn, so an
        // expression nests two levels at most, as in x + (3 * (y - 2)).
        switch (Random.Below(Depth > 1 ? 4 : 7)) {
        case 0:
        case 1:
            Variable();
            break;
        case 2:
        case 3:
            Constant();
            break;
        case 4:
            TextToken(Random.Percent(80) ? CodeDoubleQuoted : CodeSingleQuoted, RandomText(24));
            break;
        case 5:
            // A function of the core language with its argument list.
            Code(Keywords[Random.Below(static_cast<uint32_t>(Keywords.size()))]);
            Code(CodeOpen);
            Expression(Depth + 1);
            Code(CodeClose);
            break;
        default: {
            const bool Parenthesised = Random.Percent(50);
            Code(Parenthesised ? CodeOpen : CodeMinus);
            Expression(Depth + 1);
            // A leading minus has nothing to close. Both forms go one level deeper, so a run of
            // minus signs is bounded too.
            if (Parenthesised)
                Code(CodeClose);
            break;
        }
        }
    }

    void Expression(int Depth = 0)
    {
        Term(Depth);
        // Gives one to three terms with an operator between each pair, never one at the end. The
        // terms share one depth, as only nesting counts towards the limit.
        for (uint32_t More = Random.Below(3); More > 0; --More) {
            Code(Operators[Random.Below(sizeof Operators / sizeof Operators[0])]);
            Term(Depth);
        }
    }

    void Arguments()
    {
        Expression();
        for (uint32_t More = Random.Below(4); More > 0; --More) {
            Code(Random.Percent(90) ? CodeComma : CodeSemicolon);
            // One argument in ten after the first is left out, which gives lists such as 1,,3 or
            // one that ends in its separator.
            if (Random.Percent(90))
                Expression();
        }
    }

    void Simple()
    {
        // The number of case labels sets the weight: assignments have 4 chances in 14, keyword
        // statements 3. No case changes Open, so a simple statement can follow Then or a colon.
        switch (Random.Below(14)) {
        case 0:
        case 1:
        case 2:
        case 3:
            Variable();
            Code(CodeEquals);
            Expression();
            break;
        case 4:
        case 5:
        case 6:
            Code(Keywords[Random.Below(static_cast<uint32_t>(Keywords.size()))]);
            if (Random.Percent(80))
                Arguments();
            break;
        case 7:
            Code(CodePrint);
            Arguments();
            break;
        case 8: {
            const int32_t Key = Random.Percent(3) ? UnknownExtension << 16 | 0x0010
                                                  : Extensions[Random.Below(static_cast<uint32_t>(Extensions.size()))];
            // The shift gives the extension number and the cast keeps the low 16 bits, so
            // 0x00030010 becomes extension 3, offset 0x0010.
            Tokens += Amos::Extension(Key >> 16, static_cast<uint16_t>(Key));
            if (Random.Percent(60))
                Arguments();
            break;
        }
        case 9:
            NameToken(CodeProcedureCall, Names[Random.Below(static_cast<uint32_t>(Names.size()))], 0);
            if (Random.Percent(60)) {
                Code(CodeOpenBracket);
                Arguments();
                Code(CodeCloseBracket);
            }
            break;
        case 10:
            Code(Random.Percent(50) ? CodeGoto : CodeGosub);
            Label(CodeLabelReference);
            break;
        case 11:
            WithData(CodeData, 2);
            Arguments();
            break;
        case 12:
            WithData(CodeOn, 4);
            Variable();
            Code(CodeGoto);
            Label(CodeLabelReference);
            Code(CodeComma);
            Label(CodeLabelReference);
            break;
        default:
            if (Random.Percent(5)) {
                Code(UnknownCode);
            } else if (!Open.empty() && Open.back() != CodeIf && Open.back() != CodeProcedure) {
                // Reached only when the innermost open block is a loop, so an exit has a loop to
                // leave. An If inside a loop gets the assignment below instead.
                if (Random.Percent(50)) {
                    WithData(CodeExitIf, 4);
                    Expression();
                } else {
                    WithData(CodeExit, 4);
                }
            } else {
                Variable();
                Code(CodeEquals);
                Expression();
            }
            break;
        }
    }

    void Comment()
    {
        std::string Text = RandomText(60);
        if (Random.Percent(30))
            Text.insert(0, Random.Below(4), ' ');
        TextToken(Random.Percent(70) ? CodeApostropheRem : CodeRem, Text);
    }

    void OpenBlock()
    {
        // The seventh choice, a procedure, is drawn only while nothing is open, so procedures stay
        // at the top level and never nest. If has two of the choices.
        switch (Random.Below(Open.empty() ? 7 : 6)) {
        case 0:
            WithData(CodeFor, 2);
            Variable();
            Code(CodeEquals);
            Expression();
            Code(CodeTo);
            Expression();
            if (Random.Percent(30)) {
                Code(CodeStep);
                Constant();
            }
            Open.push_back(CodeFor);
            break;
        case 1:
            WithData(CodeRepeat, 2);
            Open.push_back(CodeRepeat);
            break;
        case 2:
            WithData(CodeWhile, 2);
            Expression();
            Open.push_back(CodeWhile);
            break;
        case 3:
            WithData(CodeDo, 2);
            Open.push_back(CodeDo);
            break;
        case 4:
        case 5:
            WithData(CodeIf, 2);
            Expression();
            if (Random.Percent(30)) {
                // A one-line If: nothing stays open.
                Code(CodeThen);
                Simple();
                return;
            }
            Open.push_back(CodeIf);
            break;
        default:
            WithData(CodeProcedure, 8);
            NameToken(CodeVariable, Names[Random.Below(static_cast<uint32_t>(Names.size()))], 0);
            if (Random.Percent(60)) {
                Code(CodeOpenBracket);
                Variable();
                Code(CodeComma);
                Variable();
                Code(CodeCloseBracket);
            }
            Open.push_back(CodeProcedure);
            break;
        }
    }

    void CloseBlock()
    {
        // Open must not be empty here; both callers check that first.
        const uint16_t Opener = Open.back();
        Open.pop_back();
        switch (Opener) {
        case CodeFor:
            Code(CodeNext);
            // Open keeps token codes only, so this variable is a fresh draw and need not be the
            // one the loop started with.
            if (Random.Percent(50))
                Variable();
            break;
        case CodeRepeat:
            Code(CodeUntil);
            Expression();
            break;
        case CodeWhile:
            Code(CodeWend);
            break;
        case CodeDo:
            Code(CodeLoop);
            break;
        case CodeIf:
            Code(CodeEndIf);
            break;
        // Only a procedure is left: OpenBlock pushes no other code than those handled above.
        default:
            Code(CodeEndProc);
            if (Random.Percent(40)) {
                Code(CodeOpenBracket);
                Expression();
                Code(CodeCloseBracket);
            }
            break;
        }
    }

    // Appends one statement line's tokens and gives its indentation byte.
    int Statement()
    {
        // Taken before Open changes, so an opener is written at the outer level and its body one
        // deeper. A closer or Else subtracts 1 to line up: a For at 1, its body at 2, its Next at
        // 1.
        const int Indentation = static_cast<int>(Open.size()) + 1;
        // A band whose condition fails falls to the tests below it. With eight blocks open, 15 to
        // 24 close a block instead of opening one, which caps the depth; with none open, 25 to 36
        // all give labels.
        const uint32_t Kind = Random.Below(100);
        if (Kind < 5)
            return Indentation;
        if (Kind < 15) {
            Comment();
        } else if (Kind < 25 && Open.size() < 8) {
            OpenBlock();
        } else if (Kind < 35 && !Open.empty()) {
            CloseBlock();
            return Indentation - 1;
        } else if (Kind < 37 && Open.empty()) {
            Label(CodeLabel);
            if (Random.Percent(50))
                Simple();
        } else if (Kind < 39 && !Open.empty() && Open.back() == CodeIf) {
            WithData(CodeElse, 2);
            return Indentation - 1;
        } else {
            Simple();
            for (uint32_t More = Random.Percent(25) ? Random.Below(3) + 1 : 0; More > 0; --More) {
                Code(CodeColon);
                Simple();
            }
            if (Random.Percent(5)) {
                Code(CodeColon);
                // A remark takes the rest of its line as text, so it can only be the last
                // statement.
                Comment();
            }
        }
        return Indentation;
    }

    TRandom Random;
    std::vector<uint16_t> Keywords;
    std::vector<int32_t> Extensions;
    std::vector<std::string> Names;
    // Codes of the blocks still open, innermost last. It decides the indentation, which closer
    // comes next, and where exits, Else, labels and procedures may appear.
    std::vector<uint16_t> Open;
    // The line being built: every token helper appends here, and it is cleared before each line.
    std::string Tokens;
};

// A program of about SourceBytes of tokenised source, written as it is built.
void WriteProgram(const std::string& Filename, uint64_t SourceBytes, uint64_t Seed)
{
    std::ofstream File(Filename, std::ios::binary | std::ios::trunc);
    if (!File)
        throw std::runtime_error("cannot create " + Filename);
    // Holds the header's place with a length of 0, as the real length is known only at the end.
    // The header written over it must have the same size.
    File << Amos::FileHead(0);
    TProgramWriter Writer(Seed);
    std::string Buffer;
    uint64_t Written = 0;
    for (;;) {
        std::string Line = Writer.NextLine();
        // Counts both the bytes already in the file and those waiting in Buffer. The lines from
        // CloseAll come after this test and are not measured, so the result is only about
        // SourceBytes long.
        if (Written + Buffer.size() + Line.size() + 64 > SourceBytes)
            break;
        Buffer += Line;
        // Writing out at each mebibyte keeps memory use flat however large the program is.
        if (Buffer.size() >= (1u << 20)) {
            File << Buffer;
            Written += Buffer.size();
            Buffer.clear();
        }
    }
    Buffer += Writer.CloseAll();
    File << Buffer;
    Written += Buffer.size();
    if (Written > 0x7FFFFFFF)
        throw std::runtime_error("a source length must fit in 31 bits");
    File.seekp(0);
    File << Amos::FileHead(static_cast<int32_t>(Written));
    // Flushing here brings a late write error to light; the stream's destructor would drop it
    // silently. Earlier failures still show in the stream's state.
    if (!File.flush())
        throw std::runtime_error("cannot write " + Filename);
}

void WriteFolder(const std::string& Directory, int Count, uint64_t Seed)
{
    TRandom Sizes(Seed);
    for (int I = 1; I <= Count; ++I) {
        char Name[32];
        std::snprintf(Name, sizeof Name, "/prog%05d.amos", I);
        // Sizes run from 512 to 8191 bytes. Directory must already exist, as opening a file does
        // not create it.
        WriteProgram(Directory + Name, 512 + Sizes.Below(7680), Seed + static_cast<uint64_t>(I));
    }
}

void WriteTokenTable(const std::string& Filename)
{
    std::ofstream File(Filename, std::ios::binary | std::ios::trunc);
    // One test covers opening, writing and flushing, because a stream that failed to open ignores
    // the output and stays failed.
    if (!(File << Amos::KeywordTokenTable(BuiltInKeywords.Entries, BuiltInKeywords.Count)).flush())
        throw std::runtime_error("cannot write " + Filename);
}

int Usage()
{
    std::fputs("usage: GenerateSources source FILE BYTES [SEED]\n"
               "       GenerateSources folder DIR COUNT [SEED]\n"
               "       GenerateSources table FILE\n",
               stderr);
    return 2;
}

} // namespace

int main(int ArgC, char** ArgV)
{
    try {
        const std::string Mode = ArgC > 1 ? ArgV[1] : "";
        // The seed is 1 when none is given; text that does not start with a number gives 0.
        const uint64_t Seed = ArgC > 4 ? std::strtoull(ArgV[4], nullptr, 10) : 1;
        if (Mode == "source" && ArgC >= 4)
            WriteProgram(ArgV[2], std::strtoull(ArgV[3], nullptr, 10), Seed);
        else if (Mode == "folder" && ArgC >= 4)
            WriteFolder(ArgV[2], std::atoi(ArgV[3]), Seed);
        else if (Mode == "table" && ArgC == 3)
            WriteTokenTable(ArgV[2]);
        else
            return Usage();
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "GenerateSources: %s\n", Error.what());
        return 1;
    }
}
