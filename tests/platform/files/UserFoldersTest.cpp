// The user's Pictures folder: the user-dirs file's entry when it names an existing folder,
// else ~/Pictures, else the home folder; the file's value is never run through a shell.
#include "UserFolders.h"
#include "FifoRescue.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::PicturesFolder;
using platform::UserDirsValue;

TEST(UserDirsFile, ReadsOnlyPlainAndHomeRelativeValues) {
    struct Case {
        const char* Text;
        std::optional<std::string> Expected;
    };
    const Case cases[] = {
        { "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/h/Bilder" },
        { "# comment\nXDG_PICTURES_DIR=\"/srv/photos\"\r\n", "/srv/photos" },
        { "  XDG_PICTURES_DIR=\"$HOME\"  \n", "/h" },
        { "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\$x\"\n", "/h/My \"Pics\" $x" },
        // The last line wins, as when the shell reads the file.
        { "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b" },
        { "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", std::nullopt },
        // Anything a shell would expand or that is not absolute is refused.
        { "XDG_PICTURES_DIR=\"$HOMEPICS\"\n", std::nullopt },
        { "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/p\"\n", std::nullopt },
        { "XDG_PICTURES_DIR=\"/a/`id`\"\n", std::nullopt },
        { "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt },
        { "XDG_PICTURES_DIR=/unquoted\n", std::nullopt },
        { "XDG_PICTURES_DIR=\"/a\" \"/b\"\n", std::nullopt },
        { "XDG_PICTURES_DIR_OLD=\"/x\"\nXDG_DOWNLOAD_DIR=\"/y\"\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(UserDirsValue(c.Text, "XDG_PICTURES_DIR", "/h"), c.Expected);
    }
}

TEST(PicturesFolder, TheNamedFolderElsePicturesElseHome) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string home = dir.path().toStdString() + "/home";
    const std::string config = home + "/.config";
    fs::create_directories(config);

    // Nothing named, no Pictures: the home folder (without a trailing separator).
    EXPECT_EQ(PicturesFolder((home + "/").c_str(), nullptr), home);
    fs::create_directory(home + "/Pictures");
    EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), home + "/Pictures");

    // A named folder that exists wins; one that does not falls back.
    fs::create_directory(home + "/Bilder");
    test_support::WriteFileBytes(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n");
    EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), home + "/Bilder");
    test_support::WriteFileBytes(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), home + "/Pictures");
    // A file is not a folder.
    test_support::WriteFileBytes(home + "/file", "x");
    test_support::WriteFileBytes(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/file\"\n");
    EXPECT_EQ(PicturesFolder(home.c_str(), nullptr), home + "/Pictures");

    // The user-dirs file is looked for in XDG_CONFIG_HOME when that is absolute.
    const std::string xdg = dir.path().toStdString() + "/xdg";
    fs::create_directories(xdg);
    test_support::WriteFileBytes(xdg + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesFolder(home.c_str(), xdg.c_str()), home + "/Bilder");
    EXPECT_EQ(PicturesFolder(home.c_str(), "relative"), home + "/Pictures");

    // Anything but a regular file reads as no file, at once: a FIFO would block start-up.
    fs::remove(xdg + "/user-dirs.dirs");
    ASSERT_EQ(::mkfifo((xdg + "/user-dirs.dirs").c_str(), 0600), 0);
    std::string fromFifo;
    EXPECT_FALSE(test_support::NeededAWriterOn(xdg + "/user-dirs.dirs", [&] {
        fromFifo = PicturesFolder(home.c_str(), xdg.c_str());
    })) << "it waited for a writer";
    EXPECT_EQ(fromFifo, home + "/Pictures");

    // No usable home: no folder.
    EXPECT_EQ(PicturesFolder(nullptr, nullptr), "");
    EXPECT_EQ(PicturesFolder("relative/home", nullptr), "");
}
