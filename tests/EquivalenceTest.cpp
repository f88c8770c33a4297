// The Windows build against this one: every corpus program under every switch
// set, converted by both builds in copies of the corpus, must give the same
// listing bytes, the same exit status and the same screen text (the Windows
// console's CR LF line ends aside). The Windows program runs under Wine.
#ifndef _WIN32

#include "AmosBytes.h"
#include "CorpusSwitchSets.h"
#include "KeywordTables.h"
#include "TempFolder.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <iostream>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// Wine shows the whole file system as drive Z:.
std::string WinePath(const fs::path& Path)
{
    std::string Result = "Z:" + fs::absolute(Path).string();
    std::replace(Result.begin(), Result.end(), '/', '\\');
    return Result;
}

std::string BatchQuoted(const std::string& Text)
{
    std::string Result = "\"";
    for (char C : Text)
        Result += C == '%' ? std::string("%%") : std::string(1, C);
    return Result + '"';
}

struct TOutcome {
    int ExitStatus = -1;
    std::string Stdout;
    std::string Listing;
};

class TEquivalenceRun {
public:
    TEquivalenceRun(const fs::path& Corpus, const fs::path& WindowsExe)
        : Corpus(Corpus), WindowsExe(WindowsExe), Programs(FilesUnder(Corpus))
    {
        // AMOS's own table, as an executable holds it: the listings take their keyword names from the file.
        WriteBytes(Dir / "table.bin", KeywordTokenTable());
    }

    const std::vector<fs::path>& Inputs() const { return Programs; }

    // One Wine session per switch set, a batch file running the program once per input.
    std::future<int> StartWindows(std::size_t Set)
    {
        const fs::path Tree = CopyCorpus("windows", Set);
        const std::vector<std::string> Switches = WithTable(SwitchSets[Set], WinePath(Dir / "table.bin"));
        std::string Batch = "@echo off\r\n";
        for (std::size_t I = 0; I < Programs.size(); ++I) {
            const std::string Out = WinePath(Tree / std::to_string(I));
            Batch += "cd /d " + BatchQuoted(WinePath((Tree / Programs[I]).parent_path())) + "\r\n";
            std::string Run = BatchQuoted(WinePath(WindowsExe));
            for (const std::string& Switch : Switches)
                Run += ' ' + Switch;
            Run += ' ' + BatchQuoted(Programs[I].filename().string()) + " >" + BatchQuoted(Out + ".out") + " 2>nul\r\n";
            // Status 9009 is cmd failing to start the program, which Wine does
            // now and then under load; the program itself only ever ends with 0 or 1.
            Batch += Run;
            for (int Retry = 0; Retry < 3; ++Retry)
                Batch += "if %ERRORLEVEL%==9009 " + Run;
            // The blank keeps the status digit from reading as a handle number to redirect.
            Batch += "echo %ERRORLEVEL% >" + BatchQuoted(Out + ".status") + "\r\n";
        }
        const fs::path BatchFile = Tree / "run.bat";
        WriteBytes(BatchFile, Batch);
        const std::string Command = "'" LYSTREL_WINE_RUN "' cmd /c '" + WinePath(BatchFile) + "' </dev/null >/dev/null 2>&1";
        return std::async(std::launch::async, [Command] { return std::system(Command.c_str()); });
    }

    std::vector<TOutcome> RunLinux(std::size_t Set)
    {
        const fs::path Tree = CopyCorpus("linux", Set);
        const std::vector<std::string> Switches = WithTable(SwitchSets[Set], (Dir / "table.bin").string());
        std::vector<TOutcome> Outcomes;
        for (const fs::path& Program : Programs) {
            std::vector<std::string> Arguments = Switches;
            Arguments.push_back(Program.filename().string());
            TRunResult Result = RunProgram(Arguments, (Tree / Program).parent_path());
            Outcomes.push_back({Result.ExitStatus, Result.Stdout, ReadBytes(ListingOf(Tree / Program))});
        }
        return Outcomes;
    }

    std::vector<TOutcome> WindowsOutcomes(std::size_t Set)
    {
        const fs::path Tree = TreeFor("windows", Set);
        std::vector<TOutcome> Outcomes;
        for (std::size_t I = 0; I < Programs.size(); ++I) {
            const std::string Status = ReadBytes(Tree / (std::to_string(I) + ".status"));
            Outcomes.push_back({Status.empty() ? -1 : std::atoi(Status.c_str()),
                                WithoutCarriageReturns(ReadBytes(Tree / (std::to_string(I) + ".out"))),
                                ReadBytes(ListingOf(Tree / Programs[I]))});
        }
        return Outcomes;
    }

private:
    static fs::path ListingOf(const fs::path& Input) { return fs::path(Input).replace_extension(".txt"); }

    fs::path TreeFor(const std::string& Build, std::size_t Set) const { return Dir / (Build + "-" + std::to_string(Set)); }

    // Written afresh rather than copied, so that the copies are writable even
    // when the corpus itself is read-only.
    fs::path CopyCorpus(const std::string& Build, std::size_t Set) const
    {
        const fs::path Tree = TreeFor(Build, Set);
        for (const fs::path& Program : Programs) {
            fs::create_directories((Tree / Program).parent_path());
            WriteBytes(Tree / Program, ReadBytes(Corpus / Program));
        }
        fs::create_directories(Tree);
        return Tree;
    }

    fs::path Corpus;
    fs::path WindowsExe;
    std::vector<fs::path> Programs;
    TTempDir Dir;
};

TEST(Equivalence, WindowsBuildWritesWhatThisBuildWrites)
{
    const char* WindowsExe = std::getenv("LYSTREL_WINDOWS_EXE");
    if (WindowsExe == nullptr || !fs::is_regular_file(WindowsExe))
        GTEST_SKIP() << "no Windows build to compare with: LYSTREL_WINDOWS_EXE must name build-win/lystrel.exe";
    const fs::path Corpus = LYSTREL_CORPUS;
    if (!fs::is_directory(Corpus))
        GTEST_SKIP() << "no corpus of real AMOS programs at " << Corpus << ", so nothing was compared";

    TEquivalenceRun Run(Corpus, WindowsExe);
    ASSERT_FALSE(Run.Inputs().empty());
    std::vector<std::future<int>> WineRuns;
    for (std::size_t Set = 0; Set < SwitchSets.size(); ++Set)
        WineRuns.push_back(Run.StartWindows(Set));
    std::vector<std::vector<TOutcome>> Linux;
    for (std::size_t Set = 0; Set < SwitchSets.size(); ++Set)
        Linux.push_back(Run.RunLinux(Set));

    std::size_t Compared = 0, Identical = 0, Listings = 0;
    for (std::size_t Set = 0; Set < SwitchSets.size(); ++Set) {
        SCOPED_TRACE("switches " + SwitchText(SwitchSets[Set]));
        EXPECT_EQ(WineRuns[Set].get(), 0) << "the Windows runs did not finish";
        const std::vector<TOutcome> Windows = Run.WindowsOutcomes(Set);
        for (std::size_t I = 0; I < Run.Inputs().size(); ++I) {
            const TOutcome& L = Linux[Set][I];
            const TOutcome& W = Windows[I];
            ++Compared;
            // A table that was not found would make both builds agree on nothing in particular.
            EXPECT_EQ(L.Stdout.find("Unable to find token table"), std::string::npos) << Run.Inputs()[I];
            const bool Same = L.ExitStatus == W.ExitStatus && L.Stdout == W.Stdout && L.Listing == W.Listing;
            Identical += Same;
            Listings += !L.Listing.empty();
            EXPECT_TRUE(Same) << Run.Inputs()[I] << ": exit " << L.ExitStatus << " / " << W.ExitStatus << ", stdout "
                              << (L.Stdout == W.Stdout ? "same" : "differs") << ", listing "
                              << (L.Listing == W.Listing ? "same" : "differs") << " (" << L.Listing.size() << " / "
                              << W.Listing.size() << " bytes)";
        }
    }
    std::cout << "Equivalence: " << Run.Inputs().size() << " programs x " << SwitchSets.size() << " switch sets = "
              << Compared << " compared, " << Identical << " identical (" << Listings << " of them with a listing file)\n";
    RecordProperty("Compared", static_cast<int>(Compared));
    RecordProperty("Identical", static_cast<int>(Identical));
}

} // namespace

#endif
