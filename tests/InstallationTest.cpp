// What the naming switch reads of an AMOS installation on a POSIX system:
// only files whose real path lies inside it, what the system refuses said as
// the system says it, and a library of any size at a bounded cost.
#ifndef _WIN32
#include "AMOSLibraries.h"
#include "AmosBytes.h"
#include "LimitedChild.h"
#include "Lystrel.h"
#include "NamingSources.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// An installation whose config lies in AMOS/APSystem, with a program that
// holds the first token of slots 1 to 4, and a folder outside it.
class InstallationFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(System);
        fs::create_directories(Dir / "Elsewhere");
        WriteBytes(Dir / "game.amos", File(Line(Extension(1, 0)) + Line(Extension(2, 0)) + Line(Extension(3, 0)) + Line(Extension(4, 0))));
        WriteBytes(System / "Core.Lib", Library("bump"));
        WriteBytes(Dir / "Elsewhere" / "Mine.Lib", Library("mine"));
    }
    static std::string Library(const std::string& Name) { return LibraryFile(LibraryTable({{Name, "I", 0xFF}})); }
    void WriteConfig(const fs::path& Folder, const std::vector<std::string>& Libraries)
    {
        WriteBytes(Folder / "AMOSPro_Interpreter_Config", InterpreterConfig("APSystem/", Libraries));
    }
    // The run's messages, and the listing it wrote.
    std::pair<std::string, std::string> Run(const std::string& Arguments)
    {
        std::ostringstream Out;
        EXPECT_EQ(RunLystrel("Lystrel.exe " + Arguments, Out), 0) << Arguments;
        return {Out.str(), ReadBytes(Dir / "game.txt")};
    }

    TTempDir Dir;
    TCurrentDir Here{Dir.Path};
    const fs::path System = Dir / "AMOS" / "APSystem";
};

TEST_F(InstallationFiles, ALinkIsFollowedOnlyWhereItStaysInside)
{
    fs::create_symlink("/etc/passwd", System / "Passwd.Lib");
    fs::create_symlink(Dir / "Elsewhere" / "Mine.Lib", System / "Mine.Lib");
    fs::create_symlink(Dir / "Elsewhere", System / "Linked");
    fs::create_symlink("Core.Lib", System / "Alias.Lib");
    WriteConfig(System, {"Core.Lib", "Passwd.Lib", "Mine.Lib", "Linked/Mine.Lib", "Alias.Lib"});
    const auto [Said, Listing] = Run("/p=AMOS game.amos");
    EXPECT_EQ(Said, "Error: Unable to read library AMOS/APSystem/Passwd.Lib: it leads outside the installation, its tokens stay unknown\n"
                    "Error: Unable to read library AMOS/APSystem/Mine.Lib: it leads outside the installation, its tokens stay unknown\n"
                    "Error: Unable to read library AMOS/APSystem/Linked/Mine.Lib: it leads outside the installation, its tokens stay unknown\n");
    EXPECT_EQ(Listing, "<Unknown Extended 010000>\r\n<Unknown Extended 020000>\r\n<Unknown Extended 030000>\r\nBump\r\n");
}

TEST_F(InstallationFiles, NothingAboveTheInstallationIsRead)
{
    // A config in a folder of its own is its installation: the system folder
    // beside it lies above it. Named in its APSystem folder, the
    // installation is the folder above, whose system folder it reads.
    fs::create_directories(Dir / "Flat");
    WriteConfig(Dir / "Flat", {"Core.Lib", "Mine.Lib"});
    fs::copy_file(Dir / "Elsewhere" / "Mine.Lib", System / "Mine.Lib");
    fs::create_directories(Dir / "APSystem");
    fs::copy_file(System / "Core.Lib", Dir / "APSystem" / "Core.Lib");
    std::ostringstream FlatOut, FlatErr;
    EXPECT_EQ(RunAndReport("Lystrel.exe /p=Flat game.amos", FlatOut, FlatErr), 1);
    EXPECT_EQ(FlatOut.str(), "Error: Unable to find library Core.Lib, its tokens stay unknown\n"
                             "Error: Unable to find library Mine.Lib, its tokens stay unknown\n");
    fs::copy_file(Dir / "Flat" / "AMOSPro_Interpreter_Config", System / "AMOSPro_Interpreter_Config");
    fs::remove(System / "Core.Lib");
    fs::create_directories(Dir / "AMOS" / "Other");
    WriteBytes(System / "AMOSPro_Interpreter_Config", InterpreterConfig("Other/", {"Core.Lib", "Mine.Lib"}));
    WriteBytes(Dir / "AMOS" / "Other" / "Core.Lib", Library("bump"));
    for (const std::string& Where : {"AMOS/APSystem", "AMOS/APSystem/AMOSPro_Interpreter_Config"})
        EXPECT_EQ(Run("/p=" + Where + " game.amos"), std::make_pair(std::string(), std::string("Mine\r\n<Unknown Extended 020000>\r\n<Unknown Extended 030000>\r\n<Unknown Extended 040000>\r\n"))) << Where;

    // A config that leads outside is no installation's.
    fs::create_directories(Dir / "Linked");
    fs::create_symlink(System / "AMOSPro_Interpreter_Config", Dir / "Linked" / "AMOSPro_Interpreter_Config");
    WriteBytes(Dir / "game.txt", "the listing before");
    std::ostringstream Out, Err;
    EXPECT_EQ(RunAndReport("Lystrel.exe /p=Linked game.amos", Out, Err), 1);
    EXPECT_EQ(Err.str(), "lystrel: cannot use the AMOS installation \"Linked\": Linked/AMOSPro_Interpreter_Config: it leads outside the installation\n");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "the listing before");
}

// Listings without one of the names asked for would replace good ones: an
// installation none of whose libraries can be used ends the run, as a
// missing one does, and the listing before is kept.
TEST_F(InstallationFiles, AnInstallationWithNoUsableLibraryIsAnError)
{
    WriteBytes(System / "Junk.Lib", "not a library at all");
    const std::vector<std::vector<std::string>> Cases = {{"Missing.Lib"}, {"Junk.Lib"}, {"Missing.Lib", "Junk.Lib", "\x1B[2J.Lib"}};
    for (const std::vector<std::string>& Libraries : Cases) {
        WriteConfig(System, Libraries);
        WriteBytes(Dir / "game.txt", "the listing before");
        std::ostringstream Out, Err;
        EXPECT_EQ(RunAndReport("Lystrel.exe /p=AMOS game.amos", Out, Err), 1) << Libraries.back();
        EXPECT_EQ(Err.str(), "lystrel: cannot use the AMOS installation \"AMOS\": none of the libraries "
                             "AMOS/APSystem/AMOSPro_Interpreter_Config names can be used\n")
            << Libraries.back();
        EXPECT_EQ(Out.str().find('\x1B'), std::string::npos) << "a control byte of the config is shown escaped: " << Out.str();
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), "the listing before") << Libraries.back();
    }
}

TEST_F(InstallationFiles, ALibraryLargerThanAnyRealOneIsNotRead)
{
    WriteBytes(System / "Big.Lib", Library("big"));
    fs::resize_file(System / "Big.Lib", LargestSystemFile + 1);
    WriteConfig(System, {"Core.Lib", "Big.Lib"});
    EXPECT_EQ(Run("/p=AMOS game.amos").first,
              "Error: Unable to read library AMOS/APSystem/Big.Lib: 16777217 bytes, more than 16777216, its tokens stay unknown\n");
}

TEST_F(InstallationFiles, ALibraryThatMayNotBeReadSaysWhy)
{
    TTempDir Tools;
    const TChildLimits Limits = UnprivilegedLimits(Tools);
    for (const fs::path& Open : {Dir.Path, Dir / "AMOS", System, System / "Core.Lib", Dir / "game.amos"})
        fs::permissions(Open, OpenToAll);
    WriteBytes(System / "Secret.Lib", Library("secret"));
    fs::permissions(System / "Secret.Lib", fs::perms::owner_read | fs::perms::owner_write);
    WriteConfig(System, {"Core.Lib", "Secret.Lib"});
    fs::permissions(System / "AMOSPro_Interpreter_Config", OpenToAll);
    const TChildRun Child = RunLimited({"/o", "/p=AMOS", "game.amos"}, Dir.Path, Limits);
    if (!Child.Started)
        GTEST_SKIP() << "the program cannot be started as uid " << NobodyId;
    EXPECT_EQ(Child.ExitStatus, 0);
    EXPECT_EQ(Child.Stderr, "Error: Unable to read library AMOS/APSystem/Secret.Lib: Permission denied, its tokens stay unknown\n");
}

} // namespace
#endif
