/*
 * Loads files up to a size limit, reads strings out of byte buffers, and splits, matches and
 * searches for file names. Buffer positions count from 1, and ends of runs are worked out in 64
 * bits so that a large count cannot overflow; ReadString gets its end from RunEnd and then moves
 * the caller's Pos. Both searches list folders with SearchDirectory and filter with WildcardMatch:
 * FindFiles goes at most one level down, while FindFilesInTree recurses through GatherTree, which
 * collects into one shared result.
 */
#include "FileUtils.h"

#include "Platform.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// End of a run (the position it stops before), reading a length prefix where Count asks for one.
int64_t RunEnd(std::string_view Buffer, int32_t& Pos, int32_t Count)
{
    switch (Count) {
    case -1:
        // One past the last byte, counted from 1: a buffer of 5 bytes ends at 6.
        return static_cast<int64_t>(Buffer.size()) + 1;
    case -2: {
        int32_t Length = ReadByte(Buffer, Pos);
        return static_cast<int64_t>(Pos) + Length;
    }
    case -3: {
        int32_t Length = ReadWordLE(Buffer, Pos);
        return static_cast<int64_t>(Pos) + Length;
    }
    case -4: {
        int32_t Length = ReadLongLE(Buffer, Pos);
        // The 32-bit prefix is signed; a negative length gives an empty run instead of an end
        // before Pos.
        return static_cast<int64_t>(Pos) + std::max(Length, 0);
    }
    default:
        return Count >= 0 ? static_cast<int64_t>(Pos) + Count : static_cast<int64_t>(Pos);
    }
}

} // namespace

std::string LoadFileToString(const std::string& Filename, int64_t MaxLen)
{
    return std::string(LoadFileBytes(Filename, MaxLen).Bytes);
}

TFileBytes LoadFileBytes(const std::string& Filename, int64_t MaxLen)
{
    // A negative MaxLen sets no limit of its own, which leaves MaxPosition as the cap.
    return ReadFileBytes(Filename, MaxLen < 0 ? MaxPosition : std::min<int64_t>(MaxLen, MaxPosition));
}

// Collects bytes from Pos up to the run's end or the first Terminator, whichever comes first. The
// terminator is consumed but not returned: "AB,C" read from 1 with Count -1 and ',' gives "AB" and
// goes on at 4. A Terminator outside 0 to 255 means none, and a Count below -4 leaves Pos alone.
std::string ReadString(std::string_view Buffer, int32_t& Pos, int32_t Count, int32_t Terminator)
{
    std::string Result;
    if (Count < -4)
        return Result;
    const int64_t End = RunEnd(Buffer, Pos, Count);
    const int64_t Length = static_cast<int64_t>(Buffer.size());
    const bool HasTerminator = Terminator >= 0 && Terminator <= 255;
    int64_t At = Pos;
    while (At < End) {
        if (At >= 1 && At <= Length) {
            // The part of the run inside the buffer, searched in one go.
            const char* Begin = Buffer.data() + (At - 1);
            std::size_t Size = static_cast<std::size_t>(std::min(End, Length + 1) - At);
            const void* Hit = HasTerminator ? std::memchr(Begin, Terminator, Size) : nullptr;
            if (Hit != nullptr) {
                std::size_t Kept = static_cast<std::size_t>(static_cast<const char*>(Hit) - Begin);
                Result.append(Begin, Kept);
                At += static_cast<int64_t>(Kept) + 1;
                break;
            }
            Result.append(Begin, Size);
            At += static_cast<int64_t>(Size);
            continue;
        }
        // Outside the buffer every byte reads as 0.
        if (Terminator == 0) {
            // The first byte outside the buffer is already the terminator, so one position is
            // consumed and nothing added.
            ++At;
            break;
        }
        // Zeroes before position 1 stop there so that the loop goes on with real bytes: Pos -1 and
        // Count 4 give two zeroes, then the buffer's first two bytes.
        int64_t ZeroesEnd = At < 1 ? std::min<int64_t>(End, 1) : End;
        Result.append(static_cast<std::size_t>(ZeroesEnd - At), '\0');
        At = ZeroesEnd;
    }
    Pos = AdvancePosition(0, At);
    return Result;
}

// The length includes the last separator, so the rest of Name from there is the bare file name; 0
// means Name has no folder.
std::size_t DirectoryPartLength(const std::string& Name)
{
    for (std::size_t I = Name.size(); I > 0; --I)
        if (IsDirectorySeparator(Name[I - 1]))
            return I;
    return 0;
}

std::string DirectoryPart(const std::string& Name)
{
    return Name.substr(0, DirectoryPartLength(Name));
}

std::string WithExtension(const std::string& Name, const std::string& Extension)
{
    const std::size_t Dot = Name.rfind('.');
    // A dot in a folder's name is no extension: "v1.2/readme" has its dot at 2, before the name at
    // 5, and gets Extension added.
    if (Dot == std::string::npos || Dot < DirectoryPartLength(Name))
        return Name + Extension;
    return Name.substr(0, Dot) + Extension;
}

bool WildcardMatch(std::string_view Name, std::string_view Pattern)
{
    const auto Same = [](char A, char B) {
        return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
    };
    // One backtrack point keeps the match linear in practice.
    std::size_t N = 0, P = 0, StarP = std::string_view::npos, StarN = 0;
    while (N < Name.size()) {
        if (P < Pattern.size() && (Pattern[P] == '?' || Same(Pattern[P], Name[N]))) {
            ++N;
            ++P;
        } else if (P < Pattern.size() && Pattern[P] == '*') {
            StarP = P++;
            StarN = N;
        } else if (StarP != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes behind
            // it: "*ab" on "abab" first uses up the pattern at N = 2, then retries from 1 and 2
            // and matches.
            P = StarP + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*')
        ++P;
    return P == Pattern.size();
}

std::vector<std::string> FindFiles(const std::string& Mask, bool IncludeSubdirs)
{
    const std::size_t DirectoryLength = DirectoryPartLength(Mask);
    const std::string Directory = Mask.substr(0, DirectoryLength);
    const std::string Pattern = Mask.substr(DirectoryLength);
    const std::vector<TDirectoryEntry> Entries = SearchDirectory(Directory);
    std::vector<std::string> Names;
    for (const TDirectoryEntry& Entry : Entries)
        if (!Entry.IsDirectory && !Entry.IsSystem && WildcardMatch(Entry.Name, Pattern))
            Names.push_back(Directory + Entry.Name);
    if (!IncludeSubdirs)
        return Names;
    for (const TDirectoryEntry& Entry : Entries) {
        if (!Entry.IsDirectory || Entry.IsHidden || Entry.IsSystem || Entry.Name[0] == '.')
            continue;
        // Passing false ends the search one level down. Directory stays in front, so the names
        // found can be opened as they are.
        for (std::string& Name : FindFiles(Directory + Entry.Name + "\\" + Pattern, false))
            Names.push_back(std::move(Name));
    }
    return Names;
}

namespace {

// Whether Name matches one of Patterns.
bool MatchesAny(const std::string& Name, const std::vector<std::string>& Patterns)
{
    return std::any_of(Patterns.begin(), Patterns.end(), [&Name](const std::string& Pattern) { return WildcardMatch(Name, Pattern); });
}

// The files under Prefix (a folder's name and its separator, or empty for the current one).
void GatherTree(const std::string& Prefix, const std::vector<std::string>& Patterns, const std::vector<std::string>& SkippedFolders,
                TTreeFiles& Tree)
{
    TSystemError Error = 0;
    const std::vector<TDirectoryEntry> Entries = SearchDirectory(Prefix, &Error);
    // An unreadable folder is noted and the walk goes on, so one failure does not lose the other
    // folders' files.
    if (Error != 0)
        Tree.Unread.emplace_back(Prefix, Error);
    for (const TDirectoryEntry& Entry : Entries) {
        if (Entry.IsDirectory) {
            // Links to folders are not followed, as one pointing to a parent could recurse without
            // end. SkippedFolders is matched against the bare name, at whatever depth.
            if (!Entry.IsLink && !MatchesAny(Entry.Name, SkippedFolders))
                GatherTree(Prefix + Entry.Name + NativeSeparator, Patterns, SkippedFolders, Tree);
            continue;
        }
        if (!Entry.IsSystem && MatchesAny(Entry.Name, Patterns))
            Tree.Names.push_back(Prefix + Entry.Name);
    }
}

} // namespace

TTreeFiles FindFilesInTree(const std::string& Folder, const std::vector<std::string>& Patterns, const std::vector<std::string>& SkippedFolders)
{
    TTreeFiles Tree;
    // Folder alone is the user's; the names below it are taken as found.
    const std::string Native = NativePath(Folder);
    const TNamesAsFound AsFound;
    // An empty Folder stays empty, for the current folder; a separator added to it would name the
    // root instead.
    GatherTree(Native.empty() || IsDirectorySeparator(Native.back()) ? Native : Native + NativeSeparator, Patterns, SkippedFolders, Tree);
    // Sorting makes the result independent of the order in which folders list their entries.
    std::sort(Tree.Names.begin(), Tree.Names.end());
    return Tree;
}
