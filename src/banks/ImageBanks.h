#pragma once
// The decoders of the banks of images: sprites, icons and packed pictures.
#include "BankItems.h"
#include "BankReader.h"

// Sprites ("AmSp") and icons ("AmIc"): Prefix/001.png … and Prefix/sheet.png.
void ExportImageBank(const TBank& Bank, TBankOutput& Out);
// "Pac.Pic.": Prefix.png.
void ExportPackedPicture(const TBank& Bank, TBankOutput& Out);
