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

// Registered by every converter: inline-data tokens, punctuation, operators, extensions.
extern const TTokenDefinition FixedTokens[FixedTokenCount];
// The core language's keywords, registered unless "/s" or a loaded token table says otherwise.
extern const TTokenDefinition BuiltInKeywords[BuiltInKeywordCount];
