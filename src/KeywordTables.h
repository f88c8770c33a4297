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

constexpr std::size_t FixedTokenCount = 57;
constexpr std::size_t BuiltInKeywordCount = 283;
constexpr std::size_t NamingTokenCount = 7;

// Registered by every converter: inline-data tokens, punctuation, operators, extensions.
extern const TTokenDefinition FixedTokens[FixedTokenCount];
// The core language's keywords, registered unless "/s" or a loaded token table says otherwise.
extern const TTokenDefinition BuiltInKeywords[BuiltInKeywordCount];
// Registered by the naming switch before the libraries' names: the codes
// that carry inline data no table tells, and operators no library lists.
extern const TTokenDefinition NamingTokens[NamingTokenCount];
