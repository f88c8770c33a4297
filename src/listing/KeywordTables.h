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

// A table of entries, its count taken from the table itself.
struct TTokenEntries {
    const TTokenDefinition* Entries;
    std::size_t Count;
    const TTokenDefinition* begin() const { return Entries; }
    const TTokenDefinition* end() const { return Entries + Count; }
};

// Registered by every converter: inline-data tokens, punctuation, operators, extensions.
extern const TTokenEntries FixedTokens;
// The core language's keywords, registered unless "/s" or a loaded token table says otherwise.
extern const TTokenEntries BuiltInKeywords;
