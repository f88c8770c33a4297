#pragma once
// The decoders of the banks of sounds: samples and music's instruments.
#include "BankItems.h"
#include "BankReader.h"

// "Samples ": Prefix/01-name.wav … at their stored rates (NominalRate for
// a rate of 0, which players refuse).
void ExportSamples(const TBank& Bank, TBankOutput& Out);
// "Music   ": Prefix/instruments/01-name.wav … at NominalRate, each looped
// one with its loop.
void ExportMusic(const TBank& Bank, TBankOutput& Out);

// Music banks store no rate, their notes set the pitch: instruments, and
// samples stored at 0 Hz, are written at the rate a PAL Amiga plays period
// 428 (the note C-2) at.
constexpr unsigned NominalRate = 8287;
