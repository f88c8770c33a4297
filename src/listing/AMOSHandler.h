#pragma once
// The converter: reads a tokenised AMOS source and turns it into a listing.
#include "AMOSLibraries.h"
#include "KeywordTables.h"
#include "LineText.h"
#include "Platform.h"
#include "ProgramLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where a dictionary entry comes from. For each key the entry of the
// earliest source wins, whatever the order of registration; within a source,
// the first registered.
enum TNameSource : uint8_t {
    FixedNames,      // the entries every converter has
    BuiltInNames,    // the built-in keyword table
    InlineDataNames, // the naming switch's codes with inline data no table tells
    // A loaded token table's names come next: they are no entries, but win
    // over what follows for every core code they name.
    LibraryNames,    // the naming switch's libraries
};

// One dictionary entry. ID is a core code, or extension number * 65536 + offset.
struct TAMOSToken {
    int32_t ID = 0;
    std::string Text;
    uint8_t Increment = 0; // 16-bit words of inline data after the code
    uint8_t SkipBytes = 0; // bytes of inline data after the code
    TNameSource Source = FixedNames;
    bool Instruction = false; // a library's instruction
};

// How the source is listed.
struct TListingOptions {
    bool Reformat = false;
    bool BreakOnError = false;
    bool LineNumbers = false;
    bool Verbose = false;
    // Lines are read by their stated length, and one that does not end there
    // with its end code, or a procedure body that holds no tokens, is listed
    // as one marker (the naming switch).
    bool InStep = false;
    // The text the AMOS editor saves: the libraries' spelling, every blank
    // the program holds and the editor's spacing, every record listed, LF
    // line ends. Reformat does not apply to it.
    bool EditorText = false;
};

class TAMOSHandler {
public:
    // Messages and the screen listing go to Out.
    explicit TAMOSHandler(std::ostream& Out, const TListingOptions& Options = {});

    const TListingOptions& GetOptions() const { return Options; }
    void SetOptions(const TListingOptions& NewOptions) { Options = NewOptions; }

    void GenerateTokenTable();
    void LoadTokenTable(const std::string& Filename);
    // LoadTokenTable on bytes already in memory; Filename only names them in messages.
    void UseTokenTable(const std::string& Filename, std::string Bytes);
    bool TableLoaded() const { return TokenTable.Loaded(); }
    // Registers every token the libraries list (the naming switch): each core
    // code and extension key, and before them the codes with inline data no
    // library tells.
    void NameTokens(const std::vector<TLibraryNames>& Libraries);
    bool ReadFile(const std::string& Filename);
    // ReadFile on bytes already in memory; Filename only names them in messages.
    bool ReadSource(const std::string& Filename, std::string Bytes);
    bool UseSource(const std::string& Filename, TFileBytes Bytes);
    // Whether Bytes begin as an AMOS program does, as ReadFile checks them.
    static bool IsProgram(std::string_view Bytes);
    // The size of the source's data, which a listing about matches.
    std::size_t SourceBytes() const { return Data.size(); }
    // The whole file read last, the banks after its source included, valid
    // until the next file is read.
    std::string_view FileBytes() const { return Data; }
    // Decodes the source into Listing, one of the listing sinks of
    // ListingSinks.h (the caller chooses them and what they write).
    template <class TSink>
    void Detokenize(TSink& Listing);
    // The listing's lines, without their line ends; with Verbose each line
    // shown on Out as well.
    std::vector<std::string> Detokenize();

    // The entry that wins for the key, or null.
    const TAMOSToken* FindToken(int32_t ID) const;
    // Every key's winning entry with the text a listing shows it by, in the
    // order of registration: what a listing is read back by.
    // In the editor's text, the texts the editor writes.
    std::vector<std::pair<const TAMOSToken*, std::string>> ListedEntries(TTextForm Form = TTextForm::Listing) const;
    std::size_t TokenCount() const { return Tokens.size(); }
    // How many bytes of the source that the file's header states lie past
    // the end of the file read last: 0 when the file holds it whole.
    int64_t MissingSourceBytes() const
    {
        return std::max<int64_t>(0, int64_t{SourceOffset} + SourceSize - static_cast<int64_t>(Data.size()));
    }
    // The keyword name a loaded token table gives for a core code; empty when none.
    std::string GetTableTokenName(int32_t ID) const { return TokenTable.Name(ID); }
    // Decodes the line record at ReadPos and moves past it; the text stays valid until the next call.
    std::string_view DecodeLine();

private:
    // Decodes one line's tokens; reads and writes the state below.
    template <class TCursor, TTextForm Form>
    friend class TLineDecoder;

    // How the line decoder treats one core code: a kind of its own, or a
    // keyword's listed text and inline data. Text is the dictionary's first
    // text for the code, null when it has none.
    struct TCodeEntry {
        const char* Text = nullptr;
        uint32_t Size = 0;
        uint8_t Increment = 0;
        uint8_t SkipBytes = 0;
        // How the editor's text spaces the code's text from the text before it.
        TLead Lead = LeadNone;
        // The rule that decodes the code, one for each of the line decoder's
        // cursors, so that a token's rule is found in its own entry. Kept
        // untyped here: the rules' type is the decoder's own.
        void (*Rules[2])() = {};
    };

    // A code's rules, for both of the line decoder's cursors, from its kind
    // and the text's form; the editor's rules are compiled in a file of
    // their own (EditorText.cpp), so that each form's are compiled as alone.
    static void SetRules(TCodeEntry& Entry, uint8_t Kind, TTextForm Form);
    static void SetEditorRules(TCodeEntry& Entry, uint8_t Kind);

    void AddToken(int32_t ID, const std::string& Text, uint8_t Increment, uint8_t SkipBytes, TNameSource Source, bool Instruction = false);
    void AddTokens(const TTokenEntries& Entries, TNameSource Source);
    // The text a core code's winning entry is listed by: a loaded table's
    // name wins over the libraries'.
    std::string ListedText(const TAMOSToken& Token) const;
    // For each entry of Tokens, the text the editor writes for its code or
    // key: the libraries' spelling, which wins over the built-in table's and
    // the fixed entries', and a blank behind every instruction.
    std::vector<std::string> EditorTextsOfTokens() const;
    // Fills CodeTable from the dictionary as it stands, for the text's form.
    void BuildCodeTable(TTextForm Form);
    // The code table, the room for a line and the bounds of the source, made
    // before the first line is decoded.
    void PrepareLines(TTextForm Form);
    template <TTextForm Form, class TSink>
    void DetokenizeAs(TSink& Listing);
    // Decodes the line record at ReadPos and moves past it. The line begins at
    // Line, in the block's room; its indentation and text go at Text, behind
    // what the caller put in front (the line number). Gives the whole line.
    template <TTextForm Form>
    std::string_view DecodeLineAt(char* Line, char* Text);
    // DecodeLineAt in the editor's form, for a line that begins at Line.
    std::string_view DecodeEditorLineAt(char* Line);
    // DecodeLineAt's way for a line near the end of the source, kept apart
    // so that the way for the others is small enough to go inline into the
    // loop over the lines: gives the end of the text.
    // With WholeRuns, a name, string or comment is read by its length, zero
    // bytes and all.
    template <TTextForm Form>
    char* DecodeLineAtEdge(char* Text, bool WholeRuns = false);
    // The tokens of the line at ReadPos, written at Text; gives their end.
    template <TTextForm Form>
    char* DecodeTokensAt(char* Text);
    // DecodeTokensAt for InStep, which keeps the lines in step; out of line,
    // so that the default way stays as small. Of the readings it makes of a
    // line, only the one it keeps has effects: what the others met is forgotten.
    template <TTextForm Form>
    [[gnu::noinline]] char* DecodeInStep(char* Text);
    // Ends the listing as what the kept reading met says.
    void ActOnLineEvents();
    // The compiled-code rule: the listing ends with this line. Reading in
    // step, it is only noted in Events.
    void MeetCompiledCode();
    void StopAtCompiledCode();
    // A keyword without a dictionary text, named by the token table or
    // unknown, written at Out; the line's text so far begins at Text. The
    // code's entry keeps the text, so that this is done once for each code.
    char* DecodeUnlistedKeyword(int32_t Code, int32_t StartPos, const char* Text, char* Out);
    // Lists the code by the text Listed from now on, as a keyword or, when
    // Unknown, as a marker that is reported.
    void LearnCodeText(int32_t Code, std::string_view Listed, bool Unknown);
    // The break-on-error rule, for a line whose text so far is Text. Reading
    // in step, only the line's first unknown token is noted, in Events.
    void ReportUnknown(int32_t StartPos, std::string_view Text);
    void StopAtUnknown(int32_t StartPos, std::string_view Text);

    std::ostream& Out;
    TListingOptions Options;
    bool Done = false;
    // What the reading of a line in step met, kept until the reading is kept
    // or discarded: compiled code, and the line's text up to its first
    // unknown token (null for none).
    struct TLineEvents {
        bool CompiledCode = false;
        int32_t StartPos = 0;
        const char* UnknownText = nullptr;
        std::size_t UnknownSize = 0;
    } Events;
    // The source's bytes, held by Source.
    TFileBytes Source;
    std::string_view Data;
    int32_t ReadPos = 0;
    int32_t SourceSize = 0;
    std::vector<TAMOSToken> Tokens;
    TTableNames TokenTable;

    // Index + 1 into Tokens of the first entry for each core code (the index
    // of CoreIndex); 0 for none.
    std::vector<int32_t> CoreIndex;
    // The same for extension keys, which lie above the core codes.
    std::unordered_map<int32_t, int32_t> ExtensionIndex;
    // One entry per core code, so that the decoder finds what to do in one
    // look; emptied by every registration and every token table. All of its
    // 2 MB are written before the first line: in small pages, a third of a
    // small program's run.
    std::vector<TCodeEntry, TTablePages<TCodeEntry>> CodeTable;
    // The form CodeTable was built for, and for the editor's text
    // EditorTextsOfTokens (which the extension keys are written by).
    TTextForm TableForm = TTextForm::Listing;
    std::vector<std::string> EditorTexts;
    // The keyword texts CodeTable points to, followed by ShortCopy bytes of room.
    std::string KeywordTexts;
    // The same for the texts of codes without one, learned as they are met;
    // a deque, so that each stays where it is.
    std::deque<std::string> LearnedTexts;
    // The last position of a line that the decoder may read without checks,
    // the most bytes a word of a line moves the decoder on by, and the first
    // position at which the listing ends; set with the room.
    int64_t LastInside = 0;
    int32_t MostBytesPerWord = 0;
    int64_t EndFrom = 0;
    // Past the last byte of the source that is not zero, where the editor's
    // text ends; found once for each source read (0 until then).
    int64_t RecordsEnd = 0;
    // Where the body that the line at ReadPos begins ends, when it holds no tokens.
    int64_t BodyEnd = 0;
    // What one line's text may take at most, padding included.
    std::size_t LineRoom = 0;
    TLineBlock Lines;
};
