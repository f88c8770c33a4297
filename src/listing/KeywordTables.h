#pragma once
// The token entries the converter registers: data only, kept apart from the logic.
#include <cstddef>
#include <cstdint>

struct TTokenDefinition {
    int32_t ID;
    const char* Text;
    uint8_t Increment;
    uint8_t SkipBytes;
};

// The counts of the tables are written by hand: an entry left out would
// compile into a record without a text, which this finds.
template <std::size_t Count>
constexpr bool EveryEntryHasAText(const TTokenDefinition (&Entries)[Count])
{
    for (const TTokenDefinition& Entry : Entries)
        if (Entry.Text == nullptr)
            return false;
    return true;
}

constexpr std::size_t FixedTokenCount = 57;
constexpr std::size_t BuiltInKeywordCount = 283;

// Registered by every converter: inline-data tokens, punctuation, operators, extensions.
extern const TTokenDefinition FixedTokens[FixedTokenCount];
// The core language's keywords, registered unless "/s" or a loaded token table says otherwise.
extern const TTokenDefinition BuiltInKeywords[BuiltInKeywordCount];
