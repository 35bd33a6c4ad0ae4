/*
 * Tests how settings are read from an INI file, edited key by key and located on disk.
 * LoadSettings fills the globals ImgPath, PutPath and DifValue, which outlive a single test, so
 * the fixture resets them and points the settings file and HOME into a fresh temporary folder. The
 * tests without the fixture pass their folders in as arguments and clean up any they create. Files
 * are written and compared as raw bytes, so line endings and blanks count.
 */
#include "FileBytes.h"
#include "Quillmarrow_B.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace Quillmarrow_B;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, which afterwards
        // holds the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = (dir_ / SettingsFileName).string();
        // Not beside the program: a missing folder falls back to the user's Pictures folder.
        pictures_ = (dir_ / "home" / "Pictures").string();
        fs::create_directories(pictures_);
        home_.emplace("HOME", (dir_ / "home").c_str());
        configHome_.emplace("XDG_CONFIG_HOME", nullptr);
        SetSettingsFile(file_);
        // Start values no test expects from a load of the folders, so a load that skips one of
        // them is noticed.
        ImgPath = "unset";
        PutPath = "unset";
        DifValue = 0;
    }
    void TearDown() override {
        // The error_code form keeps a failed removal from throwing. The settings path is then
        // aimed at a name inside the removed folder, so later code does not find this test's file.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        SetSettingsFile((dir_ / "unused.ini").string());
    }
    void WriteRaw(const std::string& content) const { test_support::WriteFileBytes(file_, content); }
    std::string ReadRaw() const { return test_support::ReadFileBytes(file_); }

    fs::path dir_;
    std::string file_;
    std::string pictures_;
    // Optional because the folder it points to is known only once SetUp has run.
    std::optional<test_support::ScopedEnvironment> home_;
    std::optional<test_support::ScopedEnvironment> configHome_;
};

} // namespace

TEST_F(SettingsFileTest, MissingFileGivesThePicturesFolderAndTen) {
    LoadSettings();
    EXPECT_EQ(ImgPath, pictures_);
    EXPECT_EQ(PutPath, pictures_);
    EXPECT_EQ(DifValue, 10);
}

TEST_F(SettingsFileTest, DifIsReadRoundedDownOrLeftAsItWas) {
    struct Case {
        const char* Stored;
        int Expected; // -99999: DifValue keeps its previous value
    };
    // Lies outside -32768 to 32767, so it cannot be mistaken for a real result.
    constexpr int Kept = -99999;
    // Values are rounded down first and range-checked afterwards: 32767.9 becomes 32767 and fits,
    // while -32768.5 becomes -32769 and is refused. An empty value gives the default 10, but text
    // that is not wholly a number leaves DifValue alone.
    const Case cases[] = { { " 57", 57 }, { "57.9", 57 }, { "-3.5", -4 }, { "40000", Kept }, { "abc", Kept },
        { "1e9", Kept }, { "", 10 }, { "1e2", 100 }, { "+5", 5 }, { "-32768", -32768 }, { "32767.9", 32767 },
        { "-32768.5", Kept }, { "0x10", Kept }, { "inf", Kept }, { "nan", Kept }, { "5 5", Kept },
        { ".5", 0 }, { "7.", 7 }, { "57abc", Kept }, { "1e99999", Kept }, { "-0.1", -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        WriteRaw(std::string("[Section]\nDif=") + c.Stored + "\n");
        // Not the expected result of any case, so a kept value stands out.
        DifValue = 33;
        LoadSettings();
        EXPECT_EQ(DifValue, c.Expected == Kept ? 33 : c.Expected);
    }
}

TEST_F(SettingsFileTest, DifWrittenWithABlankForTheSign) {
    EXPECT_EQ(FormatDif(57), " 57");
    EXPECT_EQ(FormatDif(0), " 0");
    EXPECT_EQ(FormatDif(-3), "-3");
    // The leading blank must not stop the value from being read back.
    EXPECT_EQ(ParseDif(FormatDif(111)), 111);
}

TEST_F(SettingsFileTest, StoredFoldersAreUsedOnlyWhenTheyExist) {
    fs::create_directory(dir_ / "pics");
    // The temporary stream closes at the end of this statement, so the file exists before the
    // cases run.
    std::ofstream(dir_ / "file.txt") << "x";
    struct Case {
        std::string Stored;
        std::string Expected;
    };
    const std::string pics = (dir_ / "pics").string();
    const Case cases[] = {
        { pics, pics },
        { pics + "/", pics + "/" }, // taken without change
        { pics + "  ", pics }, // a value's surrounding blanks are not part of it
        { (dir_ / "gone").string(), pictures_ },
        { (dir_ / "file.txt").string(), pictures_ },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Both keys get the same value, so each case checks the rule for both folders.
        WriteRaw("[Section]\nIMG_PATH=" + c.Stored + "\nPUT_PATH=" + c.Stored + "\n");
        LoadSettings();
        EXPECT_EQ(ImgPath, c.Expected);
        EXPECT_EQ(PutPath, c.Expected);
    }
}

TEST_F(SettingsFileTest, HandWrittenFileSurvivesTheShutdownWrites) {
    // The text mixes a lower-case section and key, blanks around the equals sign, a second Dif and
    // a section that follows.
    const std::string before = "; Quillmarrow settings\r\n"
                               "[Window]\r\n"
                               "Left=10\r\n"
                               "\r\n"
                               "[section]\r\n"
                               "dif = 3\r\n"
                               "Extra=kept\r\n"
                               "Dif=99\r\n"
                               "\r\n"
                               "[Tail]\r\n"
                               "z=1\r\n";
    WriteRaw(before);
    fs::create_directory(dir_ / "in");
    // Split into two levels because a single file name is usually limited to 255 bytes, while the
    // whole path has to exceed that to show that long values are not cut.
    const std::string longFolder = (dir_ / std::string(200, 'o') / std::string(100, 'p')).string();
    fs::create_directories(longFolder);
    ASSERT_GT(longFolder.size(), 255u);

    // The window's shutdown order: IMG_PATH, Dif, PUT_PATH.
    EXPECT_TRUE(PutIniString(SettingsSection, ImgPathKey, (dir_ / "in").string(), file_));
    EXPECT_TRUE(PutIniString(SettingsSection, DifKey, FormatDif(42), file_));
    EXPECT_TRUE(PutIniString(SettingsSection, PutPathKey, longFolder, file_));
    // The first matching Dif is changed in place, keeping its spelling, and the later one stays at
    // 99. New keys go after the section's last entry, ahead of the blank line, and take the file's
    // CRLF endings.
    EXPECT_EQ(ReadRaw(),
        "; Quillmarrow settings\r\n"
        "[Window]\r\n"
        "Left=10\r\n"
        "\r\n"
        "[section]\r\n"
        "dif = 42\r\n"
        "Extra=kept\r\n"
        "Dif=99\r\n"
        "IMG_PATH="
            + (dir_ / "in").string() + "\r\nPUT_PATH=" + longFolder
            + "\r\n"
              "\r\n"
              "[Tail]\r\n"
              "z=1\r\n");

    LoadSettings();
    EXPECT_EQ(ImgPath, (dir_ / "in").string());
    EXPECT_EQ(PutPath, longFolder);
    // The first of the two Dif lines counts, so the 99 is not seen.
    EXPECT_EQ(DifValue, 42);
}

TEST_F(SettingsFileTest, FreshFileHoldsTheThreeKeysInOrder) {
    EXPECT_TRUE(PutIniString(SettingsSection, ImgPathKey, "/a", file_));
    EXPECT_TRUE(PutIniString(SettingsSection, DifKey, FormatDif(10), file_));
    EXPECT_TRUE(PutIniString(SettingsSection, PutPathKey, "/b", file_));
    // The section header is created by the first write. The blank after "Dif=" is the sign place
    // from FormatDif.
    EXPECT_EQ(ReadRaw(), "[Section]\nIMG_PATH=/a\nDif= 10\nPUT_PATH=/b\n");
}

TEST_F(SettingsFileTest, JunkFilesReadAsEmpty) {
    // The fixed seed gives the same junk on every run.
    std::mt19937 random(3);
    std::string junk(4096, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    // After the junk come keys above any section, which belong to none, and keys without an equals
    // sign. The last text is cut at 17 bytes: 10 for the header line, 5 for Dif=1, a NUL and a
    // blank. It must still read as 1.
    const std::string files[] = { junk, "IMG_PATH=/tmp\nDif=50\n", "[Section]\nDif\nIMG_PATH\n",
        std::string("[Section]\nDif=1\0 2\n", 17) };
    const int expectedDif[] = { 10, 10, 10, 1 };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(i);
        WriteRaw(files[i]);
        DifValue = 0;
        LoadSettings();
        EXPECT_EQ(ImgPath, pictures_);
        EXPECT_EQ(DifValue, expectedDif[i]);
    }
}

TEST_F(SettingsFileTest, GetIniStringIsEmptyForWhatIsMissing) {
    WriteRaw("[Section]\nIMG_PATH=/x\nIMG_PATH=/y\n");
    // Names match without regard to case, and the first of two equal keys wins.
    EXPECT_EQ(GetIniString("SECTION", "img_path", file_), "/x");
    EXPECT_EQ(GetIniString("Section", "Dif", file_), "");
    EXPECT_EQ(GetIniString("Other", "IMG_PATH", file_), "");
    // A missing file looks the same to the caller as a missing key or an empty value.
    EXPECT_EQ(GetIniString("Section", "IMG_PATH", (dir_ / "none.ini").string()), "");
}

TEST(SettingsPaths, FolderExistsOnlyForFolders) {
    fs::path tmp = fs::temp_directory_path();
    EXPECT_TRUE(FolderExists(tmp.string()));
    EXPECT_TRUE(FolderExists(tmp.string() + "/  "));
    EXPECT_TRUE(FolderExists("/"));
    // On Linux this is a link to the running program, so it exists but is not a folder.
    EXPECT_FALSE(FolderExists("/proc/self/exe"));
    EXPECT_FALSE(FolderExists((tmp / "no-such-folder-quillmarrow").string()));
    // Longer than the system's path limit: the answer must be false, not an exception.
    EXPECT_FALSE(FolderExists(std::string(5000, 'x')));
}

TEST(SettingsPaths, NativeHelpersUseTheSlash) {
    // Trailing blanks are removed before a slash is added, and an existing slash is not doubled.
    EXPECT_EQ(AddBackslash("/home/u  "), "/home/u/");
    EXPECT_EQ(AddBackslash("/"), "/");
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(FolderOfPath("/home/u/Pictures/cat.jpg"), "/home/u/Pictures");
    // The cut is at the last slash, so a trailing one is all that goes. A name with no slash has
    // no folder.
    EXPECT_EQ(FolderOfPath("/home/u/dir/"), "/home/u/dir");
    EXPECT_EQ(FolderOfPath("cat.jpg"), "");
}

TEST(SettingsLocation, AFileBesideTheProgramElseTheConfigFolder) {
    std::string pattern = (fs::temp_directory_path() / "settings-loc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    fs::create_directory(dir / "prog");
    const std::string prog = (dir / "prog").string();
    const std::string xdg = (dir / "xdg").string();

    // A writable program folder alone no longer takes the settings.
    EXPECT_EQ(LocateSettingsFile(prog, xdg.c_str(), "/nowhere"), xdg + "/quillmarrow/Quilmarrow.ini");
    // The call also creates the folder, so the caller can write the file straight away.
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "quillmarrow"));
    // A folder of that name is not a settings file.
    fs::create_directory(dir / "prog" / "Quilmarrow.ini");
    EXPECT_EQ(LocateSettingsFile(prog, xdg.c_str(), "/nowhere"), xdg + "/quillmarrow/Quilmarrow.ini");
    // Removed first, as a file cannot be written under a name that a folder holds.
    fs::remove(dir / "prog" / "Quilmarrow.ini");
    // A portable copy beside the program wins, even over XDG_CONFIG_HOME.
    test_support::WriteFileBytes(prog + "/Quilmarrow.ini", "[Section]\n");
    EXPECT_EQ(LocateSettingsFile(prog, xdg.c_str(), "/nowhere"), prog + "/Quilmarrow.ini");

    // This folder is never created, so no settings file can be found beside the program.
    const std::string readOnly = (dir / "missing-prog").string();
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    EXPECT_EQ(LocateSettingsFile(readOnly, "", (dir / "home").c_str()),
        (dir / "home" / ".config" / "quillmarrow" / "Quilmarrow.ini").string());
    EXPECT_EQ(LocateSettingsFile(readOnly, "rel", (dir / "home").c_str()),
        (dir / "home" / ".config" / "quillmarrow" / "Quilmarrow.ini").string());
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".config" / "quillmarrow"));
    // With no home and no XDG_CONFIG_HOME there is nowhere else to go; a relative home, which
    // would put the settings wherever the program was started, counts as none.
    EXPECT_EQ(LocateSettingsFile(readOnly, nullptr, nullptr), readOnly + "/Quilmarrow.ini");
    const fs::path started = fs::current_path();
    // A folder wrongly made for "home-rel" would land here, where the check below looks for it.
    fs::current_path(dir);
    EXPECT_EQ(LocateSettingsFile(readOnly, "rel", "home-rel"), readOnly + "/Quilmarrow.ini");
    EXPECT_FALSE(fs::exists(dir / "home-rel")) << "a folder was made for a relative home";
    // Must come before the removal, or the process would be left in a deleted working folder,
    // which later tests would inherit.
    fs::current_path(started);
    fs::remove_all(dir);
}

TEST(SettingsLocation, FoldersFallBackToTheProgramOnlyForAPortableFile) {
    std::string pattern = (fs::temp_directory_path() / "settings-default-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string prog = (dir / "prog").string();
    const std::string home = (dir / "home").string();
    fs::create_directories(prog);
    fs::create_directories(dir / "home" / "Pictures");

    // The settings file's place decides: beside the program the program folder is used, elsewhere
    // the user's Pictures folder.
    EXPECT_EQ(DefaultFolderFor(prog + "/Quilmarrow.ini", prog, home.c_str(), nullptr), prog);
    EXPECT_EQ(DefaultFolderFor(home + "/.config/quillmarrow/Quilmarrow.ini", prog, home.c_str(), nullptr),
        home + "/Pictures");
    // No home at all: the program folder is all there is.
    EXPECT_EQ(DefaultFolderFor("/elsewhere/Quilmarrow.ini", prog, nullptr, nullptr), prog);
    fs::remove_all(dir);
}
