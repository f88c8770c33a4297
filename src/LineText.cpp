#include "LineText.h"

#include "ByteBlocks.h"

namespace {

// Whether the space at From[In] stays, To[Out] being where it would go: not
// before one of "(-+,", not after a ",", not after a space that stayed.
// Writes the space either way; decided without a branch.
std::size_t KeepsSpace(const char* From, std::size_t Size, std::size_t In, char* To, std::size_t Out)
{
    To[Out] = ' ';
    const unsigned Next = In + 1 < Size ? static_cast<unsigned char>(From[In + 1]) : 0;
    // "(", "+", "," and "-" lie at 0, 3, 4 and 5 from "(".
    const unsigned FromParen = Next - '(';
    const bool Tight = (FromParen < 6) & ((0x39u >> (FromParen & 7)) & 1);
    const bool AfterComma = (In > 0) & (From[In - (In > 0)] == ',');
    const bool AfterSpace = (Out > 0) & (To[Out - (Out > 0)] == ' ');
    return !(Tight | AfterComma | AfterSpace);
}

} // namespace

std::size_t TidyText(const char* const From, const std::size_t Size, char* const To)
{
    if (Trimmed(std::string_view(From, Size)) == "'")
        return 0;
    // The replacements of " (", " -", " +", " ,", ", " and then "  " until none
    // is left, in one pass: a space goes when the next character of the
    // original text is one of "(-+," or the one before it is ",", and of the
    // spaces that stay, each run is cut to one. Each replacement deletes only
    // spaces that its own neighbour character picks out and never puts a space
    // next to another one's character, so none of them sees what another did;
    // a space deleted after a "," or before "(-+," is deleted once either way.
    std::size_t Out = 0, In = 0;
    // Eight bytes at a time: a block is stored whole, and what follows its
    // first space is written again after the space is decided.
    while (In + 8 <= Size) {
        const uint64_t Block = ByteBlock(From + In);
        std::memcpy(To + Out, &Block, 8);
        const uint64_t Spaces = ByteFlags(Block, ' ');
        if (Spaces == 0) {
            In += 8;
            Out += 8;
            continue;
        }
        const std::size_t Kept = static_cast<std::size_t>(FirstFlagged(Spaces));
        In += Kept;
        Out += Kept;
        Out += KeepsSpace(From, Size, In, To, Out);
        ++In;
    }
    for (; In < Size; ++In) {
        if (From[In] != ' ')
            To[Out++] = From[In];
        else
            Out += KeepsSpace(From, Size, In, To, Out);
    }
    return Out;
}
