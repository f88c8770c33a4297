#include "LineText.h"

namespace {

bool IsApostropheLine(const char* From, std::size_t Size)
{
    // Most lines end in something else, which settles it at once.
    const char Last = Size > 0 ? From[Size - 1] : ' ';
    return (IsBlankCode(Last) || Last == '\'') && Trimmed(std::string_view(From, Size)) == "'";
}

// Whether any space of the chunk at From may go: one before "(-+,", after
// "," or after another space. A chunk without one is its own tidied text.
#if LYSTREL_BYTE_WINDOWS
// Written with the compares: the byte loop below is vector instructions only
// where the compiler makes it so, and clang's tidying took four and a half
// times the instructions of GCC's with it.
bool MaySpaceGo(const char* From)
{
    static_assert(TidyChunk == 16, "a chunk is one block");
    const __m128i Before = LoadBlock(From - 1), After = LoadBlock(From + 1);
    const __m128i Spaces = _mm_cmpeq_epi8(LoadBlock(From), _mm_set1_epi8(' '));
    // "+", "," and "-" lie at 0, 1 and 2 from "+".
    const __m128i Tight = _mm_or_si128(_mm_cmpeq_epi8(After, _mm_set1_epi8('(')), BytesUpTo(_mm_sub_epi8(After, _mm_set1_epi8('+')), 2));
    const __m128i Lead = _mm_or_si128(_mm_cmpeq_epi8(Before, _mm_set1_epi8(',')), _mm_cmpeq_epi8(Before, _mm_set1_epi8(' ')));
    return _mm_movemask_epi8(_mm_and_si128(Spaces, _mm_or_si128(Tight, Lead))) != 0;
}
#else
// Whether a space before C goes: C is one of "(-+,". Without a branch or a
// table, so that a loop of these over bytes becomes vector instructions.
bool IsTight(unsigned char C)
{
    // "+", "," and "-" lie at 0, 1 and 2 from "+".
    const unsigned char FromPlus = static_cast<unsigned char>(C - '+');
    return (C == '(') | (FromPlus <= 2);
}

// A loop over the bytes that compilers may make a few vector instructions.
bool MaySpaceGo(const char* From)
{
    static_assert(TidyChunk % 8 == 0, "the flags are gathered eight at a time");
    unsigned char Goes[TidyChunk];
    for (std::size_t At = 0; At < TidyChunk; ++At) {
        const unsigned char Before = From[static_cast<std::ptrdiff_t>(At) - 1];
        Goes[At] = (From[At] == ' ') & (IsTight(static_cast<unsigned char>(From[At + 1])) | (Before == ',') | (Before == ' '));
    }
    uint64_t Any = 0;
    for (std::size_t At = 0; At < TidyChunk; At += 8)
        Any |= ByteBlock(reinterpret_cast<const char*>(Goes) + At);
    return Any != 0;
}
#endif

// The flags of the bytes of Block that a space before goes: "(-+,".
uint64_t TightFlags(uint64_t Block)
{
    return ExactByteFlags(Block, '(') | BetweenFlags(Block, '+' - 1, '-' + 1);
}

// The block at From[In] tidied, a space going exactly when its neighbours
// say so; gives the new Out. Decided for all eight bytes at once, without a
// branch on the bytes.
std::size_t TidyBlockAt(const char* From, std::size_t In, char* To, std::size_t Out)
{
    static_assert(TidyBlock == 8, "a block is read as one 64-bit number");
    static_assert(TidyLead >= 2, "a block looks two bytes back");
    const uint64_t Block = ByteBlock(From + In);
    const uint64_t Before = ByteBlock(From + In - 1), TwoBefore = ByteBlock(From + In - 2), After = ByteBlock(From + In + 1);
    const uint64_t Spaces = ExactByteFlags(Block, ' ');
    // A space before "(-+," or after "," goes for itself; the rest stay.
    const uint64_t Goes = Spaces & (TightFlags(After) | ExactByteFlags(Before, ','));
    // Of a run of spaces that stay, all but the first go. The space before
    // another one stays unless a comma comes before it (it is not before
    // "(-+,"), and no space that goes ever stands between two that stay.
    const uint64_t StaysBefore = ExactByteFlags(Before, ' ') & ~ExactByteFlags(TwoBefore, ',');
    const uint64_t Dropped = Goes | (Spaces & ~Goes & StaysBefore);
    std::memcpy(To + Out, &Block, TidyBlock);
    if (Dropped == 0)
        return Out + TidyBlock;
    for (std::size_t At = 0; At < TidyBlock; ++At) {
        To[Out] = From[In + At];
        Out += ((Dropped >> (8 * At + 7)) & 1) ^ 1;
    }
    return Out;
}

} // namespace

std::size_t TidyText(const char* const From, const std::size_t Size, char* const To)
{
    if (IsApostropheLine(From, Size))
        return 0;
    // The replacements of " (", " -", " +", " ,", ", " and then "  " until none
    // is left, in one pass: a space goes when the next character of the
    // original text is one of "(-+," or the one before it is ",", and of the
    // spaces that stay, each run is cut to one. Each replacement deletes only
    // spaces that its own neighbour character picks out and never puts a space
    // next to another one's character, so none of them sees what another did;
    // a space deleted after a "," or before "(-+," is deleted once either way.
    //
    // Most chunks of a line hold no space that may go, and are copied as
    // they are; the others are tidied a block at a time. The zeros after the
    // text are kept like any other byte and taken off at the end.
    std::size_t Out = 0, In = 0;
    for (; In < Size; In += TidyChunk) {
        if (!MaySpaceGo(From + In)) {
            std::memcpy(To + Out, From + In, TidyChunk);
            Out += TidyChunk;
            continue;
        }
        for (std::size_t Block = In; Block < In + TidyChunk; Block += TidyBlock)
            Out = TidyBlockAt(From, Block, To, Out);
    }
    return Out - (In - Size);
}
