#include "LineText.h"

#include "ByteBlocks.h"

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
    for (;;) {
        // Everything up to the next space is kept as it stands, eight bytes at
        // a time; a block is stored whole, what follows its space being
        // written again after it.
        while (In + 8 <= Size) {
            const uint64_t Block = ByteBlock(From + In);
            std::memcpy(To + Out, &Block, 8);
            if (const uint64_t Spaces = ByteFlags(Block, ' ')) {
                const std::size_t Kept = static_cast<std::size_t>(FirstFlagged(Spaces));
                In += Kept;
                Out += Kept;
                break;
            }
            In += 8;
            Out += 8;
        }
        while (In < Size && From[In] != ' ')
            To[Out++] = From[In++];
        if (In == Size)
            return Out;
        const char Next = In + 1 < Size ? From[In + 1] : '\0';
        const bool Tight = Next == '(' || Next == '-' || Next == '+' || Next == ',';
        if (!Tight && !(In > 0 && From[In - 1] == ',') && !(Out > 0 && To[Out - 1] == ' '))
            To[Out++] = ' ';
        ++In;
    }
}
