#pragma once
// The table of the bank kinds with a layout of their own: each one's name in
// the file, what its files are called, and its decoder.
#include "BankItems.h"
#include "BankReader.h"

struct TKnownKind {
    const char* Name;
    const char* Kind;
    void (*Decode)(const TBank&, TBankOutput&);
};

// The bank's known kind; null for kinds written only as themselves.
const TKnownKind* KnownKind(const TBank& Bank);
