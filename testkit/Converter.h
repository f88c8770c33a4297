#pragma once
// A converter configured as the program configures it, reading from memory:
// the listing as lines and the messages it printed, without a file or a process.
#include "AMOSHandler.h"

#include <sstream>
#include <string>
#include <vector>

// Handler with one of its listing options changed.
inline void SetOption(TAMOSHandler& Handler, bool TListingOptions::*Option, bool Value)
{
    TListingOptions Options = Handler.GetOptions();
    Options.*Option = Value;
    Handler.SetOptions(Options);
}

namespace Amos {

using TOptions = TListingOptions;

struct TConversion {
    bool Accepted = false;
    std::vector<std::string> Lines;
    std::string Messages;
};

// With the built-in keywords; each conversion's messages replace the last one's.
class TConverter {
public:
    explicit TConverter(const TOptions& Options = {}) : Handler(Messages, Options) { Handler.GenerateTokenTable(); }

    TConversion Convert(const std::string& FileBytes)
    {
        Messages.str("");
        TConversion Result;
        Result.Accepted = Handler.ReadSource("game.amos", FileBytes);
        if (Result.Accepted)
            Result.Lines = Handler.Detokenize();
        Result.Messages = Messages.str();
        return Result;
    }

    std::ostringstream Messages;
    TAMOSHandler Handler;
};

} // namespace Amos
