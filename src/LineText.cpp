#include "LineText.h"

std::size_t TidyText(char* const Bytes, const std::size_t Size)
{
    if (Trimmed(std::string_view(Bytes, Size)) == "'")
        return 0;
    // The replacements of " (", " -", " +", " ,", ", " and then "  " until none
    // is left, in one pass: a space goes when the next character of the
    // original text is one of "(-+," or the one before it is ",", and of the
    // spaces that stay, each run is cut to one. Each replacement deletes only
    // spaces that its own neighbour character picks out and never puts a space
    // next to another one's character, so none of them sees what another did;
    // a space deleted after a "," or before "(-+," is deleted once either way.
    // Bytes are only written below Out, and Out <= In, so Text[In - 1] is
    // still the original byte whenever it is read.
    std::size_t Out = 0, In = 0;
    while (In < Size) {
        // Everything up to the next space is kept as it stands.
        const void* Space = std::memchr(Bytes + In, ' ', Size - In);
        const std::size_t Kept = (Space ? static_cast<const char*>(Space) - Bytes : Size) - In;
        std::memmove(Bytes + Out, Bytes + In, Kept);
        Out += Kept;
        In += Kept;
        if (In == Size)
            break;
        const char Next = In + 1 < Size ? Bytes[In + 1] : '\0';
        const bool Tight = Next == '(' || Next == '-' || Next == '+' || Next == ',';
        if (!Tight && !(In > 0 && Bytes[In - 1] == ',') && !(Out > 0 && Bytes[Out - 1] == ' '))
            Bytes[Out++] = ' ';
        ++In;
    }
    return Out;
}
