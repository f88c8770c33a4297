#pragma once
// The room budget of one decoded line: how far the appends may write past the
// text, how far the cursors may read past a line, and what one line may add.
// Each bound is derived from the ones before it, in this one place.
#include <cstddef>
#include <cstdint>

// A short run is copied as one fixed block of this size, whatever its length.
constexpr std::size_t ShortCopy = 16;
// Blanks are written in whole blocks of this size.
constexpr std::size_t ShortPrefix = 32;
// A line number and its two blanks are written as one fixed block of this size.
constexpr std::size_t NumberBlock = 16;
// Tidying looks at a line's text in chunks of this size, and tidies a chunk
// in blocks of the smaller size; it reads TidyLead bytes before the text and
// a chunk of zeros after it.
constexpr std::size_t TidyChunk = 16;
constexpr std::size_t TidyBlock = 8;
constexpr std::size_t TidyLead = 2;
static_assert(TidyChunk % TidyBlock == 0, "a chunk is tidied in whole blocks");
// A comment's text up to this long is trimmed and copied as one window of
// this size, whatever its length.
constexpr std::size_t RunWindow = 80;
// The bytes of a name, string or comment stay readable this far past its end,
// so that it is copied in whole blocks, and a comment in a whole window from
// any place inside it.
constexpr std::size_t RunPadding = RunWindow;
// A line has at most 254 tokens: its length is a byte, counted in words, the
// first of them its header.
constexpr std::size_t LineTokens = 254;
// The longest name, string or skipped run a token carries.
constexpr std::size_t LongestRun = 256;
// The longest token: a code and the longest payload, a name or a skipped run.
constexpr std::size_t LongestToken = 2 + 4 + LongestRun;
// A line reaches at most this far past its start: its header, its tokens and
// the padding of the last run.
constexpr std::size_t LineReach = 2 + LineTokens * LongestToken + RunPadding;
// Room in front of a line's text for its indentation (at most 254 blanks) and
// its line number (at most ten digits and two blanks).
constexpr std::size_t LineFrontRoom = 256 + 16;
// Room for any text a float constant gives.
constexpr std::size_t FloatTextRoom = 48;
// What one line may add to its text at most, padding included, when no
// keyword text is longer than LongestText. No token adds more than a text, a
// run and two paddings: a comment's keyword and text, a label's separator,
// name and colon; the rest, numbers, markers and table names, is shorter.
constexpr std::size_t LineRoom(std::size_t LongestText)
{
    return LineTokens * (LongestText + LongestRun + 2 * ShortCopy);
}

static_assert(LineFrontRoom >= (LineTokens - 1) + 10 + 2, "indentation and a ten-digit line number fit in front");
static_assert(LineFrontRoom >= NumberBlock + (LineTokens - 1), "the number's block and the indentation stay inside the front room");
static_assert(LineFrontRoom >= 10 + 2 + (LineTokens - 1 + ShortPrefix - 1) / ShortPrefix * ShortPrefix,
              "the indentation, written in whole blocks, stays inside the front room");
static_assert(FloatTextRoom + ShortCopy <= LongestRun + 2 * ShortCopy, "a float's text stays within one token's room");
static_assert(RunPadding >= RunWindow && RunWindow <= LongestRun + ShortCopy,
              "a comment's window is read within its run's padding from any place in the run, and written within its token's room");
static_assert(FloatTextRoom >= 1 + 20 + 1 + 2, "the longest fixed-point text: sign, twenty digits, point, decimals");
static_assert(LineReach < 2147483647 / 2, "a line's reach is far from the largest position");
