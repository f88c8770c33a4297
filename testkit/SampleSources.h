#pragma once
// A few whole programs shaped like the ones the AMOS editor saves: every kind
// of line record and payload, so that damage to any part of them can be tried.
#include "AmosBytes.h"

#include <string>
#include <vector>

namespace Amos {

struct TSampleSource {
    const char* Name;
    std::string Source; // the line records, without the file header
};

inline std::vector<TSampleSource> SampleSources()
{
    const std::string Print = Word(0x0476), Next = Word(0x0246), Colon = Word(0x0054), Semicolon = Word(0x0064);
    const std::string Equals = Word(0xFFA2), Plus = Word(0xFFC0), To = Word(0x0094);

    const std::string Loop = Line(Text(0x064A, " A counting loop ")) + Line(Name(0x000C, "start"))
        + Line(WithData(0x023C, 2) + Name(0x0006, "i") + Equals + Decimal(1) + To + Decimal(10))
        + Line(Print + Text(0x0026, "Count: ") + Semicolon + Name(0x0006, "i") + Colon + Word(0x0CCA), 2)
        + Line(Next + Name(0x0006, "i")) + Line(Word(0x02A8) + Name(0x0018, "start"));

    const std::string Procedures = Line(Procedure() + Name(0x0006, "shout", 2) + Word(0x0084) + Name(0x0006, "t", 2) + Word(0x008C))
        + Line(Print + Name(0x0006, "t", 2) + Plus + Text(0x002E, "!"), 2) + Line(Word(0x0390))
        + Line(Name(0x0012, "shout") + Word(0x0084) + Text(0x0026, "hello") + Word(0x008C))
        + Line(Text(0x0652, "  floats, hex and binary"))
        + Line(Name(0x0006, "x", 1) + Equals + Float({0xC9, 0x0F, 0xDB, 0x42}) + Plus + Hexadecimal(0x1F) + Plus + Binary(5));

    const std::string Extensions = Line(Extension(1, 0x002C)) + Line(Extension(1, 0x0058) + Decimal(3))
        + Line(WithData(0x02BE, 2) + Name(0x0006, "a") + Word(0xFFB6) + Decimal(-1) + Word(0x02C6) + Extension(2, 0x0056))
        + Line(Word(0x0BAD) + Extension(7, 0x1234)) + Line(Word(0x02DA)) + Line(Word(0x03B6));

    return {{"loop", Loop}, {"procedures", Procedures}, {"extensions", Extensions}};
}

} // namespace Amos
