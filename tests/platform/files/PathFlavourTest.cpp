/*
 * Checks the rules for cutting a path to its folder, ending it with a separator and joining a name
 * to it, in a Windows and a Posix flavour. The flavour is an argument and these tests work on text
 * alone, so the Windows cases need no such system and none of the paths has to exist. Only the
 * last test touches the file system, to compare the program's folder with the real one.
 */
#include "PathFlavour.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {
struct PathCase {
    const char* In;
    const char* Out;
};
} // namespace

TEST(PathFolderOf, WindowsFlavourCutsAtTheLastBackslashOrColon) {
    // The backslash at the cut is dropped but a colon is kept, so "C:\\cat.jpg" and "C:cat.jpg"
    // both give "C:".
    const PathCase cases[] = {
        { "C:\\Pictures\\cat.jpg", "C:\\Pictures" },
        { "C:\\cat.jpg", "C:" },
        { "C:cat.jpg", "C:" },
        { "cat.jpg", "" },
        { "C:\\dir\\", "C:\\dir" },
        { "C:\\a\\b\\\\", "C:\\a\\b\\" }, // only one backslash goes
        { "\\\\server\\share\\x.bmp", "\\\\server\\share" },
        { "C:\\a/b.jpg", "C:" }, // "/" is an ordinary character here
        { "", "" },
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(FolderPartOfPath(c.In, PathFlavour::Windows), c.Out);
    }
}

TEST(PathFolderOf, PosixFlavourCutsAtTheLastSlash) {
    // The slash at the cut is dropped except at the root, where "/cat.jpg" must give "/" and not
    // an empty folder.
    const PathCase cases[] = {
        { "/home/u/Pictures/cat.jpg", "/home/u/Pictures" },
        { "/cat.jpg", "/" },
        { "cat.jpg", "" },
        { "C:cat.jpg", "" }, // a colon means nothing in this flavour
        { "/home/u/dir/", "/home/u/dir" },
        { "rel/dir/x.bmp", "rel/dir" },
        { "a\\b.jpg", "" },
        { "", "" },
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(FolderPartOfPath(c.In, PathFlavour::Posix), c.Out);
    }
}

TEST(PathTrailingSeparator, DropsTrailingBlanksAndAddsOneSeparator) {
    const PathCase windows[] = { { "C:\\Pictures  ", "C:\\Pictures\\" }, { "C:\\", "C:\\" }, { "", "\\" },
        { "C:\\a\\ ", "C:\\a\\" }, { " C:\\a", " C:\\a\\" }, { "C:\\a\t", "C:\\a\t\\" } };
    for (const PathCase& c : windows) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(WithTrailingSeparator(c.In, PathFlavour::Windows), c.Out);
    }
    // A backslash is no separator here, so "C:\\" still gets a slash. An empty path becomes "/",
    // the root, so a caller to whom empty means unknown has to test for that first.
    const PathCase posix[]
        = { { "/home/u  ", "/home/u/" }, { "/", "/" }, { "", "/" }, { "/a/ ", "/a/" }, { "C:\\", "C:\\/" } };
    for (const PathCase& c : posix) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(WithTrailingSeparator(c.In, PathFlavour::Posix), c.Out);
    }
}

TEST(PathJoin, DoesNotDoubleTheSeparatorAtARoot) {
    EXPECT_EQ(JoinPath("/opt/q", "Quilmarrow.ini", PathFlavour::Posix), "/opt/q/Quilmarrow.ini");
    EXPECT_EQ(JoinPath("/", "Quilmarrow.ini", PathFlavour::Posix), "/Quilmarrow.ini");
    EXPECT_EQ(JoinPath("C:\\Program", "Quilmarrow.ini", PathFlavour::Windows), "C:\\Program\\Quilmarrow.ini");
    EXPECT_EQ(JoinPath("C:\\", "Quilmarrow.ini", PathFlavour::Windows), "C:\\Quilmarrow.ini");
}

TEST(PathProgramFolder, IsTheAbsoluteFolderOfThisExecutable) {
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Only the root may end in a slash.
    EXPECT_TRUE(folder == "/" || folder.back() != '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Both sides are resolved, since symbolic links could make two spellings of one folder differ.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical("/proc/self/exe").parent_path());
}
