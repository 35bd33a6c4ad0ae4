/*
 * Checks reading and writing of INI files, down to the exact bytes a write leaves behind. Each
 * fixture test gets a new temporary folder, and file_ names a Test.ini in it that does not exist
 * until the test creates it. WriteRaw and ReadRaw go around the profile functions, so line
 * endings, odd bytes and untouched lines can be compared directly. A write that is refused or
 * fails must leave the old content in place.
 */
#include "PrivateProfile.h"
#include "FifoRescue.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "profile-test-XXXXXX").string();
        // mkdtemp fills in the X characters inside the string itself, so pattern holds the real
        // folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = (dir_ / "Test.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        // The owner's rights are put back first, because a folder without them could not be
        // emptied. The error code keeps the clean-up from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    void WriteRaw(const std::string& content) const { test_support::WriteFileBytes(file_, content); }
    std::string ReadRaw() const { return test_support::ReadFileBytes(file_); }
    // Keeps a key that is absent (nullopt) apart from one that is present with an empty value
    // ("").
    std::optional<std::string> Read(std::string_view section, std::string_view key) const {
        return ReadProfileValue(section, key, file_);
    }
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
    std::string file_;
};

} // namespace

TEST_F(ProfileFile, ReadMatchesNamesWithoutCaseAndTakesTheFirstMatch) {
    WriteRaw("; comment=1\n"
             "top=before any section\n"
             "[Other]\n"
             "Dif=1\n"
             "[ section ]\n"
             "  img_path = /a/b  \n"
             "IMG_PATH=/second\n"
             "NoEquals\n"
             "quoted=\"  in quotes  \"\n"
             "single='x'\n"
             "half=\"x\n"
             "empty=\n"
             "[SECTION]\n"
             "late=only in the duplicate section\n");
    // Blanks inside the section header and around key and value do not count, and the first of two
    // equal keys wins over "/second".
    EXPECT_EQ(Read("Section", "IMG_PATH"), "/a/b");
    EXPECT_EQ(Read("SECTION", "Img_Path"), "/a/b");
    EXPECT_EQ(Read("Section", "Dif"), std::nullopt);
    EXPECT_EQ(Read("other", "DIF"), "1");
    EXPECT_EQ(Read("Section", "NoEquals"), std::nullopt);
    // One matching pair of quotes is removed after the outer blanks, so blanks inside the quotes
    // survive. The single quote mark in "half" has no partner and stays.
    EXPECT_EQ(Read("Section", "quoted"), "  in quotes  ");
    EXPECT_EQ(Read("Section", "single"), "x");
    EXPECT_EQ(Read("Section", "half"), "\"x");
    EXPECT_EQ(Read("Section", "empty"), "");
    // The search ends with the first section of that name; the later [SECTION] is not merged into
    // it.
    EXPECT_EQ(Read("Section", "late"), std::nullopt);
    EXPECT_EQ(Read("Section", "top"), std::nullopt);
    EXPECT_EQ(Read("Missing", "IMG_PATH"), std::nullopt);
}

TEST_F(ProfileFile, ReadAcceptsCrlfLfAndAByteOrderMark) {
    // The last line ends in CR LF, in nothing, in CR LF and in a lone CR, and the value must be
    // "/p" each time. If the byte order mark were not skipped, the header behind it would not be
    // recognised.
    const char* variants[] = { "[Section]\r\nDif= 57\r\nPUT_PATH=/p\r\n", "[Section]\nDif= 57\nPUT_PATH=/p",
        "\xEF\xBB\xBF[Section]\r\nDif= 57\nPUT_PATH=/p\r\n",
        // cut between the CR and the LF of the last line
        "[Section]\r\nDif= 57\r\nPUT_PATH=/p\r" };
    for (const char* content : variants) {
        SCOPED_TRACE(content);
        WriteRaw(content);
        EXPECT_EQ(Read("Section", "Dif"), "57");
        EXPECT_EQ(Read("Section", "PUT_PATH"), "/p");
    }
}

TEST_F(ProfileFile, ReadKeepsUtf8AndSurvivesJunk) {
    WriteRaw("[Section]\nIMG_PATH=/home/user/写真/猫\n");
    EXPECT_EQ(Read("Section", "IMG_PATH"), "/home/user/写真/猫");

    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string junk(200000, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    WriteRaw(junk);
    EXPECT_EQ(Read("Section", "Dif"), std::nullopt);
    WriteRaw("[Section]\nDif=" + std::string(500000, '9') + "\n" + junk);
    EXPECT_EQ(Read("Section", "Dif")->size(), 500000u);
    EXPECT_EQ(Read("section", "IMG_PATH"), std::nullopt);
}

TEST_F(ProfileFile, FilesThatCannotBeReadGiveNothing) {
    EXPECT_EQ(Read("Section", "Dif"), std::nullopt); // missing
    // The two lines take 10 and 6 bytes, so the file is 16 bytes over the cap.
    WriteRaw("[Section]\nDif=5\n" + std::string(MaxProfileFileSize, ';'));
    EXPECT_EQ(Read("Section", "Dif"), std::nullopt); // over the size cap
    // A write has to carry the old content over, so it is refused when that content cannot be
    // read.
    EXPECT_FALSE(WritePrivateProfileString("Section", "Dif", "6", file_));
    EXPECT_EQ(ReadRaw().size(), MaxProfileFileSize + 16); // left as it was
    EXPECT_EQ(ReadProfileValue("Section", "Dif", dir_.string()), std::nullopt); // a folder
    // A FIFO in the file's place: nothing, at once, and no write through it.
    const std::string fifo = (dir_ / "Fifo.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so a plain
    // open would hang here.
    EXPECT_FALSE(test_support::NeededAWriterOn(fifo, [&] {
        EXPECT_EQ(ReadProfileValue("Section", "Dif", fifo), std::nullopt);
        EXPECT_FALSE(WritePrivateProfileString("Section", "Dif", "6", fifo));
    })) << "it waited for a writer";
    // Putting a new file in its place would have turned it into a regular one.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ProfileFile, GetCutsToTheBufferAndFallsBackToTheDefault) {
    WriteRaw("[Section]\nk=abcdef\nu=ab写\n");
    char buffer[8];
    // The filling makes a byte written beyond the given size visible.
    std::fill(std::begin(buffer), std::end(buffer), 'X');
    // The size counts the terminating null but the result does not: 4 leaves room for "abc" and
    // returns 3.
    EXPECT_EQ(GetPrivateProfileString("Section", "k", "", buffer, 4, file_), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'X');
    EXPECT_EQ(GetPrivateProfileString("Section", "k", "", buffer, sizeof buffer, file_), 6u);
    EXPECT_STREQ(buffer, "abcdef");
    // "写" is three bytes: a cut inside it backs off to its start.
    EXPECT_EQ(GetPrivateProfileString("Section", "u", "", buffer, 4, file_), 2u);
    // Room for three bytes would take a, b and the first byte of 写; that byte is dropped, which
    // leaves 2.
    EXPECT_STREQ(buffer, "ab");
    // The default loses its trailing blanks, so six characters come back as four.
    EXPECT_EQ(GetPrivateProfileString("Section", "none", "dflt  ", buffer, sizeof buffer, file_), 4u);
    EXPECT_STREQ(buffer, "dflt");
    buffer[0] = 'X';
    // With size 0 there is no room even for the null, so the buffer must stay untouched.
    EXPECT_EQ(GetPrivateProfileString("Section", "k", "", buffer, 0, file_), 0u);
    EXPECT_EQ(buffer[0], 'X');
}

TEST_F(ProfileFile, WriteCreatesTheFileAndSection) {
    ASSERT_TRUE(WritePrivateProfileString("Section", "IMG_PATH", "/a", file_));
    // The leading blank is written as given; reading is what trims it.
    ASSERT_TRUE(WritePrivateProfileString("Section", "Dif", " 57", file_));
    ASSERT_TRUE(WritePrivateProfileString("Section", "PUT_PATH", "/b", file_));
    EXPECT_EQ(ReadRaw(), "[Section]\nIMG_PATH=/a\nDif= 57\nPUT_PATH=/b\n");
    EXPECT_EQ(FilesInFolder(), 1u); // no temporary file left behind
}

TEST_F(ProfileFile, WriteChangesOnlyTheOneValue) {
    struct Case {
        const char* Before;
        const char* Section;
        const char* Key;
        const char* Value;
        const char* After;
    };
    // Everything after the = is replaced, so "dif = 3 " with the value " 9" becomes "dif = 9": the
    // blank after the = comes from the new value and the old trailing one is gone. A last line
    // without an ending gets one before anything is added after it. The unfinished header "[A"
    // does not count as a section but is kept.
    const Case cases[] = {
        // replaced in place, the file's spelling of the key kept, the first of two duplicates
        { "; settings\r\n[Other]\r\nDif=1\r\n\r\n[section]\r\n  dif = 3 \r\nDif=4\r\n[Z]\r\n", "Section",
            "Dif", " 9", "; settings\r\n[Other]\r\nDif=1\r\n\r\n[section]\r\n  dif = 9\r\nDif=4\r\n[Z]\r\n" },
        // a new key goes after the section's last non-blank line, with the file's line ending
        { "[Section]\r\nA=1\r\n\r\n[Next]\r\nB=2\r\n", "Section", "C", "3",
            "[Section]\r\nA=1\r\nC=3\r\n\r\n[Next]\r\nB=2\r\n" },
        { "[Section]\nA=1", "Section", "C", "3", "[Section]\nA=1\nC=3\n" },
        { "[Section]\n", "Section", "C", "3", "[Section]\nC=3\n" },
        // a new section goes at the end
        { "junk\x01\xff\n[A]\nx=1", "Section", "Dif", " 10", "junk\x01\xff\n[A]\nx=1\n[Section]\nDif= 10\n" },
        { "\xEF\xBB\xBF[A]\r\n", "Section", "k", "v", "\xEF\xBB\xBF[A]\r\n[Section]\r\nk=v\r\n" },
        { "", "Section", "k", "", "[Section]\nk=\n" },
        // a last line cut after its CR is completed, not joined to what follows
        { "[Section]\r\nA=1\r", "Section", "C", "3", "[Section]\r\nA=1\r\nC=3\r\n" },
        { "[A\r", "Section", "k", "v", "[A\r\n[Section]\r\nk=v\r\n" },
        { "[Section]\r\nA=1\r", "Section", "A", "2", "[Section]\r\nA=2\r" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Before);
        WriteRaw(c.Before);
        ASSERT_TRUE(WritePrivateProfileString(c.Section, c.Key, c.Value, file_));
        EXPECT_EQ(ReadRaw(), c.After);
    }
}

TEST_F(ProfileFile, WriteKeepsLongValuesWhole) {
    // 308 bytes in UTF-8: a slash, 300 letters, another slash and two characters of three bytes
    // each.
    std::string longPath = "/" + std::string(300, 'p') + "/写真";
    ASSERT_TRUE(WritePrivateProfileString("Section", "IMG_PATH", longPath, file_));
    EXPECT_EQ(Read("Section", "IMG_PATH"), longPath);
}

TEST_F(ProfileFile, WriteRefusesTextThatWouldBreakTheFile) {
    WriteRaw("[Section]\nk=1\n");
    // None of these could be read back as written: "a=b" would be read as the key a, "[k" looks
    // like a header, and a line break splits the line.
    const std::pair<std::string, std::string> names[]
        = { { "Section", "" }, { "", "k" }, { "Section", "a=b" }, { "Sec]tion", "k" }, { "Section", "[k" },
              { "Sec\ntion", "k" }, { "Section", "k\r" } };
    for (const auto& [section, key] : names) {
        SCOPED_TRACE(section + "/" + key);
        EXPECT_FALSE(WritePrivateProfileString(section, key, "v", file_));
    }
    // Written as it stands, this value would add a section of its own to the file.
    EXPECT_FALSE(WritePrivateProfileString("Section", "k", "v\n[Evil]\nx=y", file_));
    // The length is given because building the string from the literal alone would stop at the
    // null after a.
    EXPECT_FALSE(WritePrivateProfileString("Section", "k", std::string("a\0b", 3), file_));
    EXPECT_EQ(ReadRaw(), "[Section]\nk=1\n");
}

TEST_F(ProfileFile, WriteFailureIsReportedAndLeavesTheOldFile) {
    // A file-size limit makes the write fail part-way, as a full disk would (and works as root).
    WriteRaw("[Section]\nk=1\n");
    struct rlimit saved { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without special rights. The new
    // text of over 1000 bytes cannot fit into 64.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, since the limit and the signal setting hold for the
    // whole process and should be restored before anything else is written.
    bool written = WritePrivateProfileString("Section", "k", std::string(1000, 'v'), file_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadRaw(), "[Section]\nk=1\n");
    // The failed attempt must not leave a partly written file beside the old one.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileFile, WriteIntoAMissingFolderFails) {
    // The folder "no" does not exist, and a write creates a missing file but not its folder.
    EXPECT_FALSE(WritePrivateProfileString("Section", "k", "v", (dir_ / "no" / "such.ini").string()));
}

TEST_F(ProfileFile, WriteKeepsPermissionsAndSymbolicLinks) {
    WriteRaw("[Section]\nk=1\n");
    ::chmod(file_.c_str(), 0600);
    fs::path link = dir_ / "link.ini";
    fs::create_symlink(file_, link);
    // The write goes through the link to its target. Replacing the path as given would turn the
    // link into a regular file and leave file_ with the old value.
    ASSERT_TRUE(WritePrivateProfileString("Section", "k", "2", link.string()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadRaw(), "[Section]\nk=2\n");
    struct stat st { };
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // A file that only its owner may read must not become readable to others through a write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
