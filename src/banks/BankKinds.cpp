/*
 * Looks a bank's name up in a fixed table that pairs it with a word for file names and a decoder.
 */
#include "BankKinds.h"

#include "ImageBanks.h"
#include "ResourceBank.h"
#include "SoundBanks.h"

namespace {

constexpr TKnownKind KnownKinds[] = {
    {"AmSp", "sprites", ExportImageBank},   {"AmIc", "icons", ExportImageBank},      {"Pac.Pic.", "picture", ExportPackedPicture},
    {"Samples ", "samples", ExportSamples}, {"Music   ", "music", ExportMusic}, {"Resource", "resource", ExportResource},
};

} // namespace

const TKnownKind* KnownKind(const TBank& Bank)
{
    // Names must match whole, trailing spaces included.
    for (const TKnownKind& Known : KnownKinds)
        if (Bank.Name == Known.Name)
            return &Known;
    return nullptr;
}
