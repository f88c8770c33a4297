#pragma once
// The decoder of AMOS Professional's Resource bank: images, messages and
// Interface programs.
#include "BankItems.h"
#include "BankReader.h"

// "Resource": Prefix/images/001.png …, Prefix/messages.txt, Prefix/programs/1.txt ….
void ExportResource(const TBank& Bank, TBankOutput& Out);
