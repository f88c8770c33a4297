#pragma once
// Constants read back from their listed text into the bytes a line record
// holds for them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The four bytes of the float constant that the listing shows as Text (its
// digits, a point, and an exponent after "E"), the nearest to Text's value
// of those that list as Text when one does; none when the value is past
// what four bytes hold.
std::optional<std::array<uint8_t, 4>> FloatBytes(std::string_view Text);
