// Arbitrary bytes as a program's or bank file's banks: every reader and
// decoder runs on them (the odd sizes with texts in UTF-8), and no file
// name may leave the banks folder.
#include "BankExport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size)
{
    const TBankExport Export = CollectBanks(std::string_view(reinterpret_cast<const char*>(Data), Size), Size % 2 == 1);
    for (const TBankFile& File : Export.Files)
        if (File.Name.empty() || File.Name[0] == '/' || File.Name.find("..") != std::string::npos || File.Name.find('\\') != std::string::npos)
            std::abort();
    return 0;
}
