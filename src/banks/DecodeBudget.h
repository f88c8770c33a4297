#pragma once
// What a bank may still make, in bytes: the planes unpacked, colour numbers,
// RGB and filtered rows of every image and sheet, the sounds and texts. A
// bank's items may share their bytes, so a bank of offsets to one long sound
// could ask for the sound over and over: the budget keeps what a bank costs
// in step with its size.
#include <cstdint>

struct TDecodeBudget {
    uint64_t Left = 0;
    // The items left out for want of budget: told once, for the whole bank.
    uint64_t Over = 0;

    // Takes Bytes from what is left; false, counted in Over, when they are not there.
    bool Spend(uint64_t Bytes)
    {
        if (Bytes > Left) {
            ++Over;
            return false;
        }
        Left -= Bytes;
        return true;
    }
};
