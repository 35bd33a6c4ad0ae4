// Bad input and hostile conditions, one table row each: what the user is told, and proof that
// nothing was lost - both panes and the original keep their size and pixels, an unsaved
// result stays in P(1), and the settings file keeps its bytes until shutdown writes it.
#include "AppFixture.h"

#include "ConverterLibrary.h"
#include "PngChunks.h"
#include "SkippedPixelFixtures.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {
namespace {

// Table-driven tests push the main window into failing opens, saves, memory shortages and bad
// settings files. For the first three, BeginRow gives a row its own folder, settings file and
// TMPDIR, WithUnsavedResult builds a window with something to lose, Take records checksums, the
// failing action runs and ExpectUnchanged compares. Order matters: hooks and the converter are set
// before Start, which hands them to the window, an answer is queued before the click that asks for
// it, and Form_Unload comes after the comparisons because it writes the settings file.
const std::string OpenTitle = "ﾌｧｲﾙを開く";
const std::string SaveTitle = "ﾌｧｲﾙ名を付けて保存";

// Fixtures under pictures/; TestData() gives those under app/.
std::string PictureData(const std::string& name) {
    return std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name;
}

// FNV-1a over the size and every pixel.
std::uint64_t Checksum(const platform::Surface& s) {
    std::uint64_t h = 1469598103934665603ull;
    // Feeds a value in as four bytes, lowest first, so 0x01020304 goes in as 04, 03, 02, 01
    // whatever the machine's byte order. The multiplication wraps at 64 bits, which is defined for
    // unsigned values.
    auto mix = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    // The size goes in ahead of the pixels, so that two plain surfaces of one colour, say 2 x 6
    // and 3 x 4, feed in different data although their twelve pixels are the same.
    mix(static_cast<std::uint32_t>(s.Width()));
    mix(static_cast<std::uint32_t>(s.Height()));
    // Each factor is widened before multiplying, so the count is not limited to the range of int.
    // An empty surface gives 0 and no pixel is read.
    const std::size_t n = static_cast<std::size_t>(s.Width()) * static_cast<std::size_t>(s.Height());
    for (std::size_t i = 0; i < n; ++i)
        mix(s.Bits()[i]);
    return h;
}

// Linux gives ru_maxrss in kilobytes and as a high-water mark: it does not fall when memory is
// freed. The difference of two readings is therefore the growth beyond the highest point reached
// before the first one.
long PeakRssKilobytes() {
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Overwrites two bytes in place, low byte first: 60000 is 0xEA60 and becomes 60 EA. The string
// must already reach at + 1, and bits above the sixteenth are dropped.
void Put16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low byte first as in Put16, over four bytes: 4000 is 0x0FA0 and becomes A0 0F 00 00. The string
// must already reach at + 3, since nothing is appended.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A tmpfs mounted for the test, unmounted on destruction; mounting needs privileges, so
// Mount() may fail and the caller falls back.
class ScratchMount {
public:
    // Runs when the owner leaves its loop pass, also through a continue or a failed ASSERT.
    // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open.
    ~ScratchMount() {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    // The folder must exist, and what it held is hidden while the mount lasts. The 64k size keeps
    // the file system small enough to be filled by a few writes. mounted_ records success, so that
    // the destructor leaves a folder alone that was not mounted here.
    bool Mount(const std::string& dir, unsigned long flags) {
        dir_ = dir;
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", flags, "size=64k") == 0;
        return mounted_;
    }
    // A second step for callers that must put a file on the mount first: a tmpfs mounted with
    // MS_RDONLY from the start could not take it. Gives false when there is no mount to change.
    bool MakeReadOnly() {
        return mounted_ && ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string dir_;
    bool mounted_ = false;
};

// Whether this process can create a file in folder (root ignores a folder's permissions).
bool CanCreateIn(const std::string& folder) {
    const std::string probe = folder + "/probe";
    // O_EXCL makes the open fail if the name is already taken, so the file unlinked below is one
    // that was created here. Trying it out covers permissions, read-only mounts and root's
    // exemption alike.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Scripted answers, with a step run just before the open dialog answers (the user's file
// disappearing while the dialog is still up).
class HookedDialogs : public ScriptedDialogs {
public:
    // Empty means no step. It stays set until cleared, so a test that sets it clears it once the
    // open is done.
    std::function<void()> BeforeOpenAnswer;
    std::optional<std::string> AskOpenFile(
        QWidget* owner, const platform::FileDialogRequest& request) override {
        if (BeforeOpenAnswer)
            BeforeOpenAnswer();
        // The base class records the request and takes the queued answer, so the path handed back
        // is the one queued earlier even if the hook has just deleted that file.
        return ScriptedDialogs::AskOpenFile(owner, request);
    }
};

// What the user could lose.
struct Snapshot {
    // Checksums stand in for the pixels of P(0), P(1) and Pic_Orgn; a change of size alters them
    // too.
    std::uint64_t Source = 0;
    std::uint64_t Result = 0;
    std::uint64_t Original = 0;
    // Kept apart from the checksum, because a pane without a picture and a pane showing nothing
    // but background can have equal pixels.
    bool ResultShown = false;
    std::string FileLabel;
    int Dif = 0;
    std::string Settings;
};

// Uses its own dialogs member and Start() in place of the base's dialogs_ and MakeWindow(). The
// base's Open() queues its answer in dialogs_, which a window made here does not ask, so tests in
// this class go through OpenPath().
class BadInput : public AppFixture {
protected:
    // BeginRow replaces TMPDIR, so the old value is saved here. It is copied into a string because
    // the pointer from getenv may no longer hold after setenv, and an unset variable is kept apart
    // from an empty one.
    void SetUp() override {
        AppFixture::SetUp();
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // The window goes first: it holds a pointer to dialogs, a member of this class, which is
    // destroyed before the base's window_. TMPDIR is put back, or removed if it was not set,
    // before the base step runs.
    void TearDown() override {
        window_.reset();
        if (oldTmp_)
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        AppFixture::TearDown();
    }

    // A fresh folder for one row, with its own temporary folder so leftovers show.
    void BeginRow(const std::string& name) {
        // The old window must be gone before dialogs is replaced, since it still points there, and
        // before TMPDIR moves to another folder.
        window_.reset();
        // Clears answers, requests, errors, the cursor count and the hook together. Rows that
        // expect exactly one error rely on starting from none.
        dialogs = {};
        row_ = Path(name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(row_ + "/tmp")));
        setenv("TMPDIR", (row_ + "/tmp").c_str(), 1);
        // Names the file without creating it; the test writes whatever the row needs there before
        // Start().
        settingsFile_ = row_ + "/Quilmarrow.ini";
    }
    std::string RowPath(const std::string& name) const { return row_ + "/" + name; }

    // The leading comment line and the space in "Dif= 25" would show up in a byte comparison if
    // the file were written afresh. 25 differs from the default of 10, so a value that was read
    // can be told from one that was not.
    std::string GoodSettings() const {
        return "; kept as written\n[Section]\nIMG_PATH=" + row_ + "\nDif= 25\nPUT_PATH=" + row_ + "\n";
    }

    // converter_, loadPicture_ and writeBmp_ are handed over here, so setting them later has no
    // effect on a window already made. Sizes are in twips at 15 to the pixel: 1016 pixels wide is
    // 15240.
    app::Quillmarrow_m& Start() {
        app::Quillmarrow_m_Options options;
        options.Dialogs = &dialogs;
        options.ScreenTwips = platform::Size { 1016 * 15, ScreenHeight * 15 };
        options.SettingsFile = settingsFile_;
        options.EndProgram = [] {};
        options.Converter = converter_;
        options.LoadPicture = loadPicture_;
        options.WriteBmp = writeBmp_;
        // Looks at failAllocations_ through this at each call, so a test can switch the shortage
        // on and off while the window lives.
        options.BeforePictureAllocation = [this](std::uint64_t) {
            if (failAllocations_)
                throw std::bad_alloc();
        };
        window_ = std::make_unique<app::Quillmarrow_m>(std::move(options));
        window_->Form_Load();
        return *window_;
    }

    // The answer has to be in the queue before the click, because the dialog answers at once and
    // an empty queue counts as cancelling.
    void OpenPath(const std::string& path) {
        dialogs.Answers.push_back(path);
        W().F_Open_Click();
    }

    // The window with a picture open and a run's result not yet saved.
    void WithUnsavedResult() {
        // The settings file must be in place by now, since Start() loads the window and with it
        // the settings.
        Start();
        OpenPath(TestData("astronaut-64.jpg"));
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front();
        W().cmd_Start_Click();
        // Shows that the run really drew something. Were both panes alike, a result that was lost
        // and replaced by the source would pass the later comparison unnoticed.
        ASSERT_NE(Checksum(W().P[1]->Image()), Checksum(W().P[0]->Image()));
    }

    Snapshot Take() {
        Snapshot s;
        s.Source = Checksum(W().P[0]->Image());
        // Read without making the result pane's memory, which would change what is tried.
        app::PicturePane& result = *W().P[1];
        // A pane without memory counts as a surface of its size filled with its background colour.
        // The checksum is thus the same before and after the memory is made, provided nothing has
        // been drawn.
        s.Result = result.HoldsMemory()
            ? Checksum(result.Image())
            : Checksum(Background(result.ScaleWidth(), result.ScaleHeight(), result.ImageBackground()));
        s.Original = Checksum(W().Pic_Orgn->Image());
        s.ResultShown = W().P[1]->HasPicture();
        s.FileLabel = W().lbl_File->text().toStdString();
        s.Dif = W().hsDif->Value();
        // Read from the disk and not from the window, so that a write made too early shows as a
        // difference.
        s.Settings = ReadWholeFile(settingsFile_);
        return s;
    }

    // Must run before Form_Unload, which is where the settings file is allowed to change. It calls
    // Take() again, so both snapshots are made by the same rules.
    void ExpectUnchanged(const Snapshot& before) {
        const Snapshot after = Take();
        EXPECT_EQ(after.Source, before.Source) << "P(0)";
        EXPECT_EQ(after.Result, before.Result) << "P(1)";
        EXPECT_EQ(after.Original, before.Original) << "Pic_Orgn";
        EXPECT_EQ(after.ResultShown, before.ResultShown);
        EXPECT_EQ(after.FileLabel, before.FileLabel);
        EXPECT_EQ(after.Dif, before.Dif);
        EXPECT_EQ(after.Settings, before.Settings) << "the settings file changed before shutdown";
        EXPECT_TRUE(W().cmd_Start->Enabled());
        // The busy pointer of the failed work is gone, and was gone before the message came.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Counted inside ShowError at the moment the message came up, which a look at the cursor
        // afterwards could not tell.
        EXPECT_EQ(dialogs.ErrorsUnderOverrideCursor, 0);
    }

    // Shuts the window down and checks what the settings file then holds.
    void ExpectSettingsAfterUnload(const std::string& imgPath, int dif, const std::string& putPath) {
        // From here on the file holds what shutdown wrote, so a Snapshot taken earlier no longer
        // matches it. The three values are read back through GetIniString, which leaves the layout
        // of the file open.
        W().Form_Unload();
        EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "IMG_PATH", settingsFile_), imgPath);
        EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "Dif", settingsFile_), std::to_string(dif));
        EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "PUT_PATH", settingsFile_), putPath);
    }

    // Looks in the folder that BeginRow made TMPDIR point to. A row starts with it empty, so
    // whatever file is listed was left by the work of that row.
    QStringList TemporaryLeftovers() const {
        return QDir(QString::fromStdString(row_ + "/tmp")).entryList(QDir::Files);
    }

    // Gives Take() a picture to checksum for a pane that holds none.
    static platform::Surface Background(int width, int height, platform::Color colour) {
        platform::Surface surface;
        surface.Resize(width, height, colour);
        return surface;
    }

    HookedDialogs dialogs;
    // Every whole picture's memory the window makes fails while this is set.
    bool failAllocations_ = false;
    std::string row_;
    // A member and not worked out from row_ each time, because the read-only settings row moves it
    // onto a mounted file system before the window starts.
    std::string settingsFile_;
    // Holds no value when TMPDIR was not set, in which case TearDown removes the variable again.
    std::optional<std::string> oldTmp_;
};

// ---- Opening a file that is not a picture we can take --------------------------------------

struct OpenRow {
    // Make is a plain function pointer, so a lambda in the table can capture nothing; the row's
    // folder reaches it as the argument.
    const char* Name;
    // Writes the bad file into the row's folder; returns the path the dialog answers.
    std::string (*Make)(const std::string& folder);
    // Removes the made file from within the open dialog, after the path was queued and before it
    // is answered.
    bool DeletedWhileAsking;
    // Compared to the end of the message. An empty string asks just for some reason of more than
    // 10 characters.
    const char* Reason; // after "The picture could not be opened: "
};

// Hands the path back so that a maker can write its file and return the dialog's answer in one
// statement.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    WriteWholeFile(path, bytes);
    return path;
}

// The file header takes 14 bytes and the bit count stands 14 bytes into the header after it, hence
// 28. The other bytes stay as they were, leaving the bit count as the thing to refuse.
std::string BmpWithBadHeader(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.bmp"));
    Put16(bytes, 28, 13); // 13 bits per pixel
    return WriteFile(folder + "/bad-header.bmp", bytes);
}

// 30 bytes are the 14 of the file header and 16 of the header that follows, so the cut falls
// inside the latter.
std::string BmpHeaderCutShort(const std::string& folder) {
    return WriteFile(folder + "/short-header.bmp", ReadWholeFile(PictureData("tiny.bmp")).substr(0, 30));
}

std::string GifWithoutFrames(const std::string& folder) {
    std::string bytes = "GIF89a";
    // The length is given because the bytes include zeros, at which a string made from the bare
    // literal would end.
    bytes += std::string("\x05\x00\x04\x00\x00\x00\x00", 7); // 5 x 4 screen, no colour table
    bytes += ';'; // trailer straight away
    return WriteFile(folder + "/no-frames.gif", bytes);
}

// Width and height stand 4 and 8 bytes into the second header, so at 18 and 22 of the file. The
// data stays that of a tiny picture: the claim has to be refused from the header, before memory
// for 3.6 thousand million pixels is asked for.
std::string HugeBmp(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.bmp"));
    Put32(bytes, 18, 60000);
    Put32(bytes, 22, 60000);
    return WriteFile(folder + "/huge.bmp", bytes);
}

std::string HugeJpeg(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.jpg"));
    // The frame header (FFC0 or FFC2): length, precision, then height and width, big-endian.
    std::size_t at = 2;
    // Starts after the two-byte start marker and steps from segment to segment. The bound keeps
    // the bytes touched below, up to at + 8, inside the file; if no frame header turns up, the
    // bytes are written out unchanged.
    while (at + 9 < bytes.size()) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            // Two marker bytes, two of length and one of precision come first, which puts the
            // height at + 5 and the width at + 7. 60000 is 0xEA60, here written EA 60, high byte
            // first, so Put16 would not do.
            for (std::size_t field : { at + 5, at + 7 }) {
                bytes[field] = static_cast<char>(60000 >> 8);
                bytes[field + 1] = static_cast<char>(60000 & 0xFF);
            }
            break;
        }
        // A segment's length counts its own two bytes but not the two of the marker: a length of
        // 16 moves on by 18.
        at += 2 + (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8)
            + static_cast<unsigned char>(bytes[at + 3]);
    }
    return WriteFile(folder + "/huge.jpg", bytes);
}

// The screen's width and height follow the six-byte signature, 16 bits each, low byte first, and
// 60000 still fits below 65536. The size in the frame itself is left alone.
std::string HugeGif(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.gif"));
    Put16(bytes, 6, 60000); // the logical screen
    Put16(bytes, 8, 60000);
    return WriteFile(folder + "/huge.gif", bytes);
}

// Both sides are within the limit of 32767, so the refusal must come from the missing rows. The
// claim is 120 million pixels, about 458 MiB at four bytes each: making the surface before
// noticing would break the 200 MiB bound on memory growth.
std::string ManyPixelsBmp(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.bmp"));
    Put32(bytes, 18, 30000);
    Put32(bytes, 22, 4000);
    return WriteFile(folder + "/many-pixels.bmp", bytes);
}

// An icon whose one image is a bitmap claiming 60000 x 60000 pixels (the directory's own
// size field cannot say more than 256).
std::string HugeIcon(const std::string& folder) {
    // A 40-byte bitmap header and 64 bytes of data, far less than the header claims. Fields not
    // set below stay zero from the construction.
    std::string image(40 + 64, '\0');
    Put32(image, 0, 40);
    Put32(image, 4, 60000);
    Put32(image, 8, 120000); // an icon's bitmap counts the mask's rows too
    Put16(image, 12, 1);
    Put16(image, 14, 32);
    // A 6-byte directory header with type 1 and one image, then one 16-byte entry. The entry gives
    // the planes, the bit count, the image's length of 104 bytes and its offset 22, which is 6 +
    // 16, right behind the directory.
    std::string bytes(6 + 16, '\0');
    Put16(bytes, 2, 1);
    Put16(bytes, 4, 1);
    Put16(bytes, 6 + 4, 1);
    Put16(bytes, 6 + 6, 32);
    Put32(bytes, 6 + 8, static_cast<std::uint32_t>(image.size()));
    Put32(bytes, 6 + 12, 22);
    return WriteFile(folder + "/huge.ico", bytes + image);
}

std::string RunLengthBmpCutShort(const std::string& folder) {
    return WriteFile(folder + "/cut-rle.bmp", testfixtures::Rle8CutShort());
}

std::string GifCutShort(const std::string& folder) {
    return WriteFile(folder + "/cut.gif", testfixtures::GifCutInItsFirstFrame());
}

// A GIF screen and an RLE bitmap of 30000 x 4000 pixels whose data stops in the first row.
std::string BigGifCutShort(const std::string& folder) {
    // As in ManyPixelsBmp, the claimed sides pass the size limit, so it is the early end of the
    // data that has to be noticed, and before the whole picture's memory is made.
    std::string bytes = testfixtures::GifCutInItsFirstFrame();
    Put16(bytes, 6, 30000);
    Put16(bytes, 8, 4000);
    return WriteFile(folder + "/big-cut.gif", bytes);
}

std::string BigRunLengthBmpCutShort(const std::string& folder) {
    std::string bytes = testfixtures::Rle8CutShort();
    Put32(bytes, 18, 30000);
    Put32(bytes, 22, 4000);
    return WriteFile(folder + "/big-cut-rle.bmp", bytes);
}

// Changes the same field as BmpWithBadHeader, but 64 is expected to be reported as a kind that
// cannot be opened, while 13 counts as damage.
std::string Bmp64Bit(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("tiny.bmp"));
    Put16(bytes, 28, 64);
    return WriteFile(folder + "/64-bit.bmp", bytes);
}

// The PNG fixture with its IDAT chunk's data cut in half.
std::string TruncatedPng(const std::string& folder) {
    // FindChunk gives the start of the chunk's length field; with the four-byte type after it the
    // data begins at + 8. For a length of 100 the file would end after 50 bytes of data, and the
    // chunk's checksum and all that follows would be gone.
    const std::string bytes = ReadWholeFile(PictureData("png-named.jpg"));
    const std::size_t idat = testpng::FindChunk(bytes, "IDAT");
    return WriteFile(folder + "/truncated.png", bytes.substr(0, idat + 8 + testpng::Be32(bytes, idat) / 2));
}

std::string PngWithBadIdatCrc(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("png-named.jpg"));
    const std::size_t idat = testpng::FindChunk(bytes, "IDAT");
    // The four checksum bytes follow the data directly, so this flips bits in the first of them.
    // The image data stays whole, which leaves the checksum as the sole fault.
    bytes[idat + 8 + testpng::Be32(bytes, idat)] ^= 0x5A;
    return WriteFile(folder + "/bad-crc.png", bytes);
}

// The header chunk starts behind the 8-byte signature; its length and type take 8 more, so width
// is at 16 and height at 20. Its checksum covers both, and without MendCrc the file would be
// refused for that and not for its size.
std::string HugePng(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("png-named.jpg"));
    testpng::PutBe32(bytes, 16, 60000);
    testpng::PutBe32(bytes, 20, 60000);
    testpng::MendCrc(bytes, 8);
    return WriteFile(folder + "/huge.png", bytes);
}

// A little-endian TIFF of 8-bit grey samples in one uncompressed strip, its directory first;
// the strip holds dataBytes of the width * height it claims. sampleFormat 3: floating point.
std::string GreyTiff(std::uint32_t width, std::uint32_t height, std::size_t dataBytes, unsigned bits = 8,
    unsigned sampleFormat = 1) {
    const unsigned entries = 10;
    // 8 bytes of file header, 2 for the entry count, 120 for ten entries and 4 for the offset of a
    // next directory: the strip starts at 134. The resize leaves that last offset zero, which ends
    // the list of directories.
    const std::uint32_t data = 8 + 2 + 12 * entries + 4;
    std::string bytes("II*\0", 4);
    bytes.resize(data, '\0');
    Put32(bytes, 4, 8);
    Put16(bytes, 8, entries);
    // TIFF wants the entries in ascending order of tag. StripByteCounts states what the picture
    // would need, whatever dataBytes is: 40 x 30 claims 1200 bytes while 600 follow. For 60000 x
    // 60000 at 8 bits it is 3600000000, which still fits 32 bits.
    const std::uint32_t fields[entries][3] = {
        { 256, 4, width }, // ImageWidth, LONG
        { 257, 4, height }, // ImageLength
        { 258, 3, bits }, // BitsPerSample, SHORT
        { 259, 3, 1 }, // Compression: none
        { 262, 3, 1 }, // PhotometricInterpretation: min-is-black
        { 273, 4, data }, // StripOffsets
        { 277, 3, 1 }, // SamplesPerPixel
        { 278, 4, height }, // RowsPerStrip
        { 279, 4, width * height * (bits / 8) }, // StripByteCounts
        { 339, 3, sampleFormat }, // SampleFormat
    };
    for (unsigned i = 0; i < entries; ++i) {
        // Entries are 12 bytes long and begin behind the header and the count, at 10: tag, type,
        // number of values (1 here), then the value. A SHORT takes up the first two of the value's
        // four bytes.
        const std::size_t entry = 10 + 12 * i;
        Put16(bytes, entry, fields[i][0]);
        Put16(bytes, entry + 2, fields[i][1]);
        Put32(bytes, entry + 4, 1);
        if (fields[i][1] == 3)
            Put16(bytes, entry + 8, fields[i][2]);
        else
            Put32(bytes, entry + 8, fields[i][2]);
    }
    for (std::size_t i = 0; i < dataBytes; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

// A lossless WebP's RIFF and chunk headers claiming 400 bytes for a 16383 x 16383 picture, of
// which only the first 15 are there.
std::string TruncatedWebp(const std::string& folder) {
    std::string bytes
        = std::string("RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\xFE\xBF\xFF\x0F", 25) + std::string(10, 'U');
    // The RIFF size leaves out the first 8 bytes of the file: 4 for the form type, 8 for the chunk
    // header and 400 of data make 412. The file itself has 35 bytes. The sides pass the 32767
    // limit, so the shortage is what must be reported.
    Put32(bytes, 4, 4 + 8 + 400);
    Put32(bytes, 16, 400);
    return WriteFile(folder + "/truncated.webp", bytes);
}

// A 3 x 3 lossless picture whole by its sizes, its data no lossless bitstream.
std::string DamagedWebp(const std::string& folder) {
    std::string bytes
        = std::string("RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x02\x80\0\0", 25) + std::string(41, '\xFF');
    // The file has 66 bytes, so the RIFF size is 58. The chunk has 45 bytes, an odd number, and is
    // padded to 46: 12 + 8 + 46 gives the 66 again. With all sizes right, the fault left to find
    // is in the image data.
    Put32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    Put32(bytes, 16, 5 + 40); // and a pad byte
    return WriteFile(folder + "/damaged.webp", bytes);
}

// An animation's extended header naming a 60000 x 60000 canvas (sides less one, 24 bits each).
std::string HugeWebp(const std::string& folder) {
    // The length is passed because of the zeros inside. 22 bytes follow the first 8: the form
    // type, a chunk header and 10 bytes of data.
    return WriteFile(folder + "/huge.webp",
        std::string("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\x02\0\0\0\x5F\xEA\0\x5F\xEA\0", 30));
}

// A JPEG XL codestream's headers for a small picture, and nothing after them.
std::string TruncatedJxl(const std::string& folder) {
    return WriteFile(folder + "/truncated.jxl", std::string("\xFF\x0A\x01\x03", 4));
}

std::string DamagedJxl(const std::string& folder) {
    // The two signature bytes stay, so that the file is still recognised as JPEG XL and fails on
    // what comes after them.
    return WriteFile(folder + "/damaged.jxl", std::string("\xFF\x0A") + std::string(12, '\xFF'));
}

// Its size header: the sides less one in 18 bits each, then the image metadata at its defaults.
std::string HugeJxl(const std::string& folder) {
    return WriteFile(folder + "/huge.jxl", std::string("\xFF\x0A\xFC\x52\x07\x7E\xA9\x13", 8));
}

// HEIF and AVIF: big-endian fields found by the box type before them.
void PutBig(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    // Highest byte first, in size bytes: 129 in two bytes becomes 00 81. The bytes must already
    // exist.
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
}

std::string HeicCutShort(const std::string& folder) {
    const std::string bytes = ReadWholeFile(PictureData("grid.heic"));
    return WriteFile(folder + "/cut.heic", bytes.substr(0, bytes.size() / 2));
}

std::string HugeHeic(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("grid.heic"));
    // find gives the place of the type name; four bytes of name and four of version and flags come
    // before the width at + 8 and the height at + 12.
    const std::size_t ispe = bytes.find("ispe"); // the grid's own size comes first
    PutBig(bytes, ispe + 8, 60000, 4);
    PutBig(bytes, ispe + 12, 60000, 4);
    return WriteFile(folder + "/huge.heic", bytes);
}

std::string HeicGridShortOfItsEdge(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("grid.heic"));
    // Behind the box name come four bytes of version, flags, rows and columns, then the width in
    // 16 bits. Two tiles cover 128 pixels, so 129 leaves one column without a tile.
    PutBig(bytes, bytes.find("idat") + 8, 129, 2); // 2 x 64-pixel tiles across
    return WriteFile(folder + "/uncovered.heic", bytes);
}

std::string AvifWithDamagedData(const std::string& folder) {
    std::string bytes = ReadWholeFile(PictureData("grid.avif"));
    // Forty bytes inside the data box are changed without moving anything, so the box sizes and
    // offsets still agree. XOR with a value other than zero is sure to change every one of them.
    for (std::size_t at = bytes.find("mdat") + 20; at < bytes.find("mdat") + 60; ++at)
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return WriteFile(folder + "/damaged.avif", bytes);
}

// Must stay above OpenRows, whose rows keep the pointer from c_str(): strings in one file are made
// in the order they are defined, and the pointer holds as long as this string is not altered.
const std::string TooLargeReason
    = "The picture is 60000 x 60000 pixels; at most 32767 on a side can be opened.";

// A build without a kind names it and refuses its files, whatever is wrong with them.
#if defined(QUILLMARROW_WITHOUT_HEIF)
constexpr bool WithoutHeif = true;
#else
// A constant rather than an #if around the rows: the files are tried in either build, and just the
// reason expected of them differs.
constexpr bool WithoutHeif = false;
#endif
#if defined(QUILLMARROW_WITHOUT_JXL)
constexpr bool WithoutJxl = true;
#else
constexpr bool WithoutJxl = false;
#endif
const char* const HeifLeftOut = "It is a HEIF file, which this build of the program cannot open.";
const char* const AvifLeftOut = "It is an AVIF file, which this build of the program cannot open.";
const char* const JxlLeftOut = "It is a JPEG XL file, which this build of the program cannot open.";

const OpenRow OpenRows[] = {
    { "zero-byte file", [](const std::string& f) { return WriteFile(f + "/empty.bmp", ""); }, false,
        "The file is empty." },
    { "truncated JPEG", [](const std::string&) { return TestData("truncated.jpg"); }, false,
        "The JPEG file is incomplete or damaged: its data ends early." },
    { "BMP with 13 bits per pixel", BmpWithBadHeader, false,
        "The BMP file is damaged: its header gives 13 bits per pixel." },
    { "BMP header cut short", BmpHeaderCutShort, false,
        "The BMP file is incomplete: its header ends early." },
    { "GIF with no frames", GifWithoutFrames, false, "The GIF file holds no complete picture." },
    { "truncated PNG", TruncatedPng, false, "The PNG file is incomplete or damaged: its data ends early." },
    { "PNG whose image data fails its checksum", PngWithBadIdatCrc, false,
        "The PNG file is damaged: IDAT: CRC error." },
    { "PNG header claiming 60000 x 60000", HugePng, false, TooLargeReason.c_str() },
    { "BMP header claiming 60000 x 60000", HugeBmp, false, TooLargeReason.c_str() },
    { "JPEG header claiming 60000 x 60000", HugeJpeg, false, TooLargeReason.c_str() },
    { "GIF screen claiming 60000 x 60000", HugeGif, false, TooLargeReason.c_str() },
    { "TIFF cut short in its strip",
        [](const std::string& f) { return WriteFile(f + "/cut.tif", GreyTiff(40, 30, 600)); }, false,
        "The TIFF file is incomplete or damaged: its data ends early." },
    { "TIFF header claiming 60000 x 60000",
        [](const std::string& f) { return WriteFile(f + "/huge.tif", GreyTiff(60000, 60000, 16)); }, false,
        TooLargeReason.c_str() },
    { "TIFF of floating-point samples",
        [](const std::string& f) { return WriteFile(f + "/float.tif", GreyTiff(4, 3, 24, 16, 3)); }, false,
        "The TIFF file's picture cannot be shown: its samples are floating-point numbers." },
    { "BMP header claiming 30000 x 4000 without its rows", ManyPixelsBmp, false,
        "The BMP file is incomplete: its picture data ends early." },
    { "icon whose bitmap claims 60000 x 60000", HugeIcon, false, TooLargeReason.c_str() },
    { "run-length coded BMP cut short", RunLengthBmpCutShort, false,
        "The BMP file is incomplete: its picture data ends early." },
    { "GIF cut short in its first frame", GifCutShort, false,
        "The GIF file is incomplete or damaged: its data ends early." },
    { "GIF screen of 30000 x 4000 whose first frame is cut short", BigGifCutShort, false,
        "The GIF file is incomplete or damaged: its data ends early." },
    { "RLE bitmap of 30000 x 4000 cut short", BigRunLengthBmpCutShort, false,
        "The BMP file is incomplete: its picture data ends early." },
    { "BMP of 64-bit colour", Bmp64Bit, false,
        "It is a kind of BMP file that cannot be opened (64-bit colour)." },
    { "truncated WebP", TruncatedWebp, false,
        "The WebP file is incomplete or damaged: its data ends early." },
    { "WebP whose image data is damaged", DamagedWebp, false,
        "The WebP file is damaged: its image data is invalid." },
    { "WebP canvas claiming 60000 x 60000", HugeWebp, false, TooLargeReason.c_str() },
    { "JPEG XL cut after its headers", TruncatedJxl, false,
        WithoutJxl ? JxlLeftOut : "The JPEG XL file is incomplete or damaged: its data ends early." },
    { "JPEG XL whose data is damaged", DamagedJxl, false,
        WithoutJxl ? JxlLeftOut : "The JPEG XL file is damaged: its image data is invalid." },
    { "JPEG XL header claiming 60000 x 60000", HugeJxl, false,
        WithoutJxl ? JxlLeftOut : TooLargeReason.c_str() },

    { "HEIC cut short", HeicCutShort, false,
        WithoutHeif ? HeifLeftOut : "The HEIF file is incomplete or damaged: its data ends early." },
    { "HEIC header claiming 60000 x 60000", HugeHeic, false,
        WithoutHeif ? HeifLeftOut : TooLargeReason.c_str() },
    { "HEIC grid whose tiles fall short of its edge", HeicGridShortOfItsEdge, false,
        WithoutHeif ? HeifLeftOut
                    : "The HEIF file is damaged: the tiles of its grid do not cover the picture." },
    { "AVIF with damaged data", AvifWithDamagedData, false, WithoutHeif ? AvifLeftOut : "" },
    { "a folder chosen as the file", [](const std::string& f) { return f + "/tmp"; }, false,
        "It is a folder, not a file." },
    { "file deleted between the dialog and the load",
        [](const std::string& f) {
            // Writes a copy of the tiny JPEG fixture, so that its deletion, and not its content,
            // is what makes the open fail.
            return WriteFile(f + "/gone.jpg", ReadWholeFile(PictureData("tiny.jpg")));
        },
        true, "The file does not exist." },
};

TEST_F(BadInput, OpeningExplainsNamesTheFileAndLosesNothing) {
    int index = 0;
    for (const OpenRow& row : OpenRows) {
        SCOPED_TRACE(row.Name);
        BeginRow("open" + std::to_string(index++));
        WriteWholeFile(settingsFile_, GoodSettings());
        WithUnsavedResult();
        const Snapshot before = Take();

        // Made after the snapshot, with the good picture already open, so the bad file is met by a
        // window that has something to lose.
        const std::string path = row.Make(row_);
        if (row.DeletedWhileAsking)
            dialogs.BeforeOpenAnswer = [path] { std::remove(path.c_str()); };
        // Read after the first picture was opened and run, so that the memory for those is already
        // part of the peak and does not count as growth.
        const long rssBefore = PeakRssKilobytes();
        OpenPath(path);
        const long rssGrowth = PeakRssKilobytes() - rssBefore;
        dialogs.BeforeOpenAnswer = nullptr;

        ASSERT_EQ(dialogs.Errors.size(), 1u);
        const std::string& shown = dialogs.Errors[0];
        SCOPED_TRACE("shown: " + shown);
        const std::string lead = OpenTitle + "\n" + path + "\n\nThe picture could not be opened: ";
        EXPECT_EQ(shown.substr(0, lead.size()), lead) << shown;
        // Starting no further than the end of the message avoids the exception substr throws for a
        // start past it; a message that is too short then fails as a plain mismatch.
        if (*row.Reason)
            EXPECT_EQ(shown.substr(std::min(lead.size(), shown.size())), row.Reason);
        else
            EXPECT_GT(shown.size(), lead.size() + 10) << "a reason is given";
        // A refusal decodes nothing: no surface the size of the claim is ever allocated.
        EXPECT_LT(rssGrowth, 200L * 1024) << "peak RSS grew by " << rssGrowth << " kB";

        ExpectUnchanged(before);
        // The folder is still that of the picture opened last with success, not the one holding
        // the refused file.
        EXPECT_EQ(Quillmarrow_B::ImgPath, std::string(QUILLMARROW_TEST_DATA) + "/app");
        // PUT_PATH is still the row's folder from GoodSettings(), as nothing was saved, while
        // IMG_PATH moved to the folder of the good picture.
        ExpectSettingsAfterUnload(std::string(QUILLMARROW_TEST_DATA) + "/app", 25, row_);
    }
}

// A PNG named .jpg opens as the PNG it is: the kind comes from the content.
TEST_F(BadInput, PngNamedJpgOpensAsPng) {
    BeginRow("png-named");
    WriteWholeFile(settingsFile_, GoodSettings());
    Start();
    OpenPath(PictureData("png-named.jpg"));
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front();
    ASSERT_EQ(W().P[0]->Image().Width(), 6);
    ASSERT_EQ(W().P[0]->Image().Height(), 5);
    // One pixel is compared besides the size, to show that the picture was decoded and not merely
    // measured.
    EXPECT_EQ(W().P[0]->Point(3, 2), platform::Rgb(10, 200, 10));
}

// ---- Saving where the file cannot go -------------------------------------------------------

enum class Condition { ReadOnlyFolder, FullDisk, MissingFolder, ConverterMissing };

struct SaveRow {
    const char* Name;
    // Chooses both the menu command and the extension of the file asked for.
    bool Jpeg;
    Condition When;
};

const SaveRow SaveRows[] = {
    { "BMP into a read-only folder", false, Condition::ReadOnlyFolder },
    { "JPEG into a read-only folder", true, Condition::ReadOnlyFolder },
    { "BMP onto a full disk", false, Condition::FullDisk },
    { "JPEG onto a full disk", true, Condition::FullDisk },
    { "BMP into a folder that is gone", false, Condition::MissingFolder },
    { "JPEG into a folder that is gone", true, Condition::MissingFolder },
    { "JPEG with the converter library missing", true, Condition::ConverterMissing },
};

TEST_F(BadInput, SavingExplainsNamesTheFileAndKeepsTheResult) {
    int index = 0;
    for (const SaveRow& row : SaveRows) {
        SCOPED_TRACE(row.Name);
        BeginRow("save" + std::to_string(index++));
        const std::string folder = RowPath("target");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // Declared inside the loop so that it is unmounted when the row ends, before the next one
        // begins.
        ScratchMount mount;
        // converter_ will point into this, so both the window and that pointer have to be let go
        // before the row ends.
        std::optional<platform::ConverterLibrary> missing;
        bool simulateFullDisk = false;
        // More than text for the trace: it is the key into the table of expected system errors
        // below, so its wording must match there exactly.
        std::string how;

        if (row.When == Condition::ReadOnlyFolder) {
            ::chmod(folder.c_str(), 0555);
            how = "chmod 0555";
            // The permissions are probed, not assumed, because root can write here all the same.
            // The fallback gives the folder its normal mode back and makes the file system refuse
            // instead.
            if (CanCreateIn(folder)) {
                ::chmod(folder.c_str(), 0755);
                how = "read-only tmpfs";
                if (!mount.Mount(folder, MS_RDONLY)) {
                    std::cout << "[ skip ] " << row.Name << ": folder permissions do not bind this user "
                              << "and no read-only file system can be mounted\n";
                    continue;
                }
            }
        } else if (row.When == Condition::FullDisk) {
            how = "64 KiB tmpfs, filled";
            if (mount.Mount(folder, 0)) {
                // Fill it to the last block.
                const std::string filler = folder + "/filler";
                const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
                ASSERT_GE(fd, 0);
                // Whole blocks first, then single bytes for any room that is left. Either loop
                // ends when write fails or writes nothing. The filler file is part of the later
                // before-and-after listing.
                const std::string block(4096, 'f');
                while (::write(fd, block.data(), block.size()) > 0) { }
                while (::write(fd, block.data(), 1) > 0) { }
                ::close(fd);
            } else {
                // Without the right to mount, the disk is not really filled: a limit on file size,
                // set just around the save, makes the write fail.
                how = "file-size limit";
                simulateFullDisk = true;
            }
        } else if (row.When == Condition::MissingFolder) {
            how = "folder removed";
            ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
        } else {
            how = "no library at the one place looked";
            // One place to look, in a lib folder that the row does not create, so loading is bound
            // to fail and the message can be compared with that path.
            missing.emplace(std::vector<std::string> { RowPath("lib/libquilmarrow.so") });
        }
        // Has to come before WithUnsavedResult(), whose Start() passes the pointer on.
        converter_ = missing ? &*missing : nullptr;

        WriteWholeFile(settingsFile_, GoodSettings());
        WithUnsavedResult();
        const Snapshot before = Take();
        // Listed after the condition was set up, so that the filler counts as present before. For
        // a removed folder both listings are empty.
        const QStringList filesBefore = QDir(QString::fromStdString(folder)).entryList(QDir::Files);

        const std::string path = folder + (row.Jpeg ? "/result.jpg" : "/result.bmp");
        dialogs.Answers.push_back(path);
        struct rlimit saved { };
        void (*oldHandler)(int) = SIG_DFL;
        if (simulateFullDisk) {
            // Writes past 4 KiB fail as on a full disk (and this binds root too).
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            // The default action of SIGXFSZ ends the process. Ignored, it lets the write return
            // with EFBIG, which is the error looked up below.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Just the soft limit is lowered; it may be raised again up to the hard limit without
            // privileges.
            small.rlim_cur = 4096;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        if (row.Jpeg)
            W().F_Save_JPG_Click();
        else
            W().F_Save_BMP_Click();
        // Undone before the first ASSERT that could leave the test, so the limit and the signal
        // setting do not reach later file writes.
        if (simulateFullDisk) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        }

        ASSERT_EQ(dialogs.Errors.size(), 1u) << "a failed save says so";
        const std::string& shown = dialogs.Errors[0];
        SCOPED_TRACE("made unwritable by " + how + "; shown: " + shown);
        const std::string lead = SaveTitle + "\n" + path + "\n\n";
        EXPECT_EQ(shown.substr(0, lead.size()), lead) << shown;
        EXPECT_NE(shown.find("could not", lead.size()), std::string::npos) << shown;
        // Both kinds give the system's own reason for the failure, in the same words.
        const std::map<std::string, int> reasons = { { "chmod 0555", EACCES }, { "read-only tmpfs", EROFS },
            { "64 KiB tmpfs, filled", ENOSPC }, { "file-size limit", EFBIG }, { "folder removed", ENOENT } };
        // The missing converter has no entry, as no system error stands behind it; its message is
        // compared separately below.
        if (const auto reason = reasons.find(how); reason != reasons.end()) {
            const std::string said = shown.substr(std::min(lead.size(), shown.size()));
            const std::string start = "The file could not be saved: The "
                + std::string(row.Jpeg ? "JPEG " : "") + "file cannot be ";
            // The text comes from strerror rather than being spelled out: for a full disk the
            // message has to end in the system's words for ENOSPC and a full stop.
            const std::string ending = ": " + std::string(std::strerror(reason->second)) + ".";
            EXPECT_TRUE(said.starts_with(start)) << said;
            EXPECT_TRUE(said.ends_with(ending)) << said << " does not end in " << ending;
        }
        if (row.When == Condition::ConverterMissing) {
            EXPECT_EQ(shown.substr(std::min(lead.size(), shown.size())),
                "The JPEG file could not be written: The JPEG converter libquilmarrow.so cannot be loaded "
                "(looked for "
                    + RowPath("lib/libquilmarrow.so") + ").");
        }
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << "no partial file is left";
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), filesBefore);
        EXPECT_TRUE(TemporaryLeftovers().isEmpty()) << TemporaryLeftovers().join(",").toStdString();

        ExpectUnchanged(before);
        // The folder is remembered even though the save failed.
        EXPECT_EQ(Quillmarrow_B::PutPath, folder);
        ExpectSettingsAfterUnload(std::string(QUILLMARROW_TEST_DATA) + "/app", 25, folder);
        // The result can still be saved somewhere that works.
        dialogs.Answers.push_back(RowPath("rescued.bmp"));
        W().F_Save_BMP_Click();
        // Still the one error of the failed save; the rescue added none.
        EXPECT_EQ(dialogs.Errors.size(), 1u);
        const pictures::PictureResult rescued = pictures::LoadPicture(RowPath("rescued.bmp"));
        ASSERT_TRUE(rescued.Ok());
        // Compared after reading the file back, so it covers what reached the disk: size and
        // pixels are those of the result from before the failed save.
        EXPECT_EQ(Checksum(rescued.Image), before.Result);
        // The window goes before the pointer is cleared and before missing is destroyed at the end
        // of the pass, since it was given that converter.
        window_.reset();
        converter_ = nullptr;
        ::chmod(folder.c_str(), 0755);
    }
}

// ---- Work that cannot get its memory -------------------------------------------------------

enum class Work { Open, Reduce, Run, SaveBmp, SaveJpg };
// Where the memory runs out: in the picture reader, in the bitmap writer, or wherever the
// window makes a whole picture's memory.
enum class Shortage { Reader, Writer, Window };

struct MemoryRow {
    const char* Name;
    Work What;
    // Chooses which of the three failure flags is raised while the work is done.
    Shortage Where;
    // From the window with an unsaved result: a fresh open instead, so that the result pane
    // holds no memory yet and the work must make it.
    bool FreshOpen;
    const char* Title;
    const char* Reason;
};

// The rows in which the window itself makes the memory expect an amount in the message; those
// where the reader or the writer throws expect none.
const MemoryRow MemoryRows[] = {
    { "open", Work::Open, Shortage::Reader, false, "ﾌｧｲﾙを開く",
        "The picture could not be opened: There is not enough memory to open it." },
    { "reduction to 50 %", Work::Reduce, Shortage::Window, false, "表示画像の縮小",
        "The picture could not be reduced: There is not enough memory to reduce it (it needs about 1 MB)." },
    { "run into the empty result pane", Work::Run, Shortage::Window, true, "ｽｹｯﾁﾊﾟﾀｰﾝ",
        "The picture could not be sketched: There is not enough memory to sketch it (it needs about 1 MB)." },
    { "BMP save of the empty result pane", Work::SaveBmp, Shortage::Window, true, "ﾌｧｲﾙ名を付けて保存",
        "The file could not be saved: There is not enough memory to save it (it needs about 1 MB)." },
    { "JPEG save of the empty result pane", Work::SaveJpg, Shortage::Window, true, "ﾌｧｲﾙ名を付けて保存",
        "The file could not be saved: There is not enough memory to save it (it needs about 1 MB)." },
    { "BMP save whose writer runs out", Work::SaveBmp, Shortage::Writer, false, "ﾌｧｲﾙ名を付けて保存",
        "The file could not be saved: There is not enough memory to save it." },
    { "JPEG save whose bitmap writer runs out", Work::SaveJpg, Shortage::Writer, false, "ﾌｧｲﾙ名を付けて保存",
        "The file could not be saved: There is not enough memory to save it." },
};

TEST_F(BadInput, WorkWithoutItsMemoryExplainsAndLosesNothing) {
    const std::string picture = TestData("astronaut-64.jpg");
    const std::string other = TestData("coffee-30x20.gif");
    bool readerFails = false;
    bool writerFails = false;
    // Set before any window is made and steered by a flag, so the first picture loads normally and
    // the failure can start later. The lambda refers to a local variable, so it must not be used
    // after the test returns.
    loadPicture_ = [&readerFails](const std::string& path) {
        if (readerFails)
            throw std::bad_alloc();
        return pictures::LoadPicture(path);
    };
    writeBmp_ = [&writerFails](const std::string& path, const platform::Surface& surface) {
        if (writerFails)
            throw std::bad_alloc();
        return pictures::WriteBmp24(path, surface);
    };
    // The work, and the file its message names.
    auto act = [&](Work what) -> std::string {
        switch (what) {
        case Work::Open:
            // Opens a different file from the one already shown, so that the message can be seen
            // to name the file asked for and not the one open.
            OpenPath(other);
            return other;
        case Work::Reduce:
            W().VS_Stretch->SetValue(50);
            W().cmd_Stretch_Click();
            return picture;
        case Work::Run:
            W().cmd_Start_Click();
            return picture;
        case Work::SaveBmp:
            dialogs.Answers.push_back(RowPath("result.bmp"));
            W().F_Save_BMP_Click();
            return RowPath("result.bmp");
        case Work::SaveJpg:
            dialogs.Answers.push_back(RowPath("result.jpg"));
            W().F_Save_JPG_Click();
            return RowPath("result.jpg");
        }
        return {};
    };

    int index = 0;
    for (const MemoryRow& row : MemoryRows) {
        SCOPED_TRACE(row.Name);
        BeginRow("memory" + std::to_string(index++));
        WriteWholeFile(settingsFile_, GoodSettings());
        WithUnsavedResult();
        if (row.FreshOpen) {
            OpenPath(picture);
            // Confirms the starting point: if the pane already held its memory, the work would
            // have none to make and the shortage would not be met.
            ASSERT_FALSE(W().P[1]->HoldsMemory());
        }
        // Recorded because it may differ between a window with a result and a freshly opened
        // picture; what counts is that the failure does not change it.
        const bool clearEnabled = W().cmd_Clear->Enabled();
        const Snapshot before = Take();

        // A reference to the flag itself, so raising and lowering it below acts on the hook the
        // window already has.
        bool& fails = row.Where == Shortage::Reader ? readerFails
            : row.Where == Shortage::Writer         ? writerFails
                                                    : failAllocations_;
        fails = true;
        const std::string named = act(row.What);
        // Lowered before the checks, so the retry further down can get its memory.
        fails = false;

        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_EQ(dialogs.Errors[0], std::string(row.Title) + "\n" + named + "\n\n" + row.Reason);
        ExpectUnchanged(before);
        EXPECT_EQ(W().cmd_Clear->Enabled(), clearEnabled);
        EXPECT_FALSE(W().Running());
        EXPECT_TRUE(QDir(QString::fromStdString(row_)).entryList({ "result.*" }, QDir::Files).isEmpty())
            << "no file was written";
        EXPECT_TRUE(TemporaryLeftovers().isEmpty()) << TemporaryLeftovers().join(",").toStdString();
        // With the memory back, the same work goes through.
        dialogs.Errors.clear();
        // The errors were cleared and a save queues its path again, so a message found after this
        // belongs to the second try.
        act(row.What);
        EXPECT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front();
        window_.reset();
    }
    // The hooks refer to locals of this test, so they are dropped before those go out of scope.
    loadPicture_ = nullptr;
    writeBmp_ = nullptr;
}

// ---- A settings file that is junk or cannot be written -------------------------------------

enum class SettingsCase { Junk, HugeJunk, ReadOnly, Folder };

struct SettingsRow {
    const char* Name;
    SettingsCase Kind;
};

const SettingsRow SettingsRows[] = {
    { "settings file of junk", SettingsCase::Junk },
    { "settings file of junk over 1 MiB", SettingsCase::HugeJunk },
    { "read-only settings file", SettingsCase::ReadOnly },
    { "a folder where the settings file belongs", SettingsCase::Folder },
};

TEST_F(BadInput, SettingsFileStartsWithDefaultsAndIsNeverCut) {
    int index = 0;
    for (const SettingsRow& row : SettingsRows) {
        SCOPED_TRACE(row.Name);
        BeginRow("settings" + std::to_string(index++));
        std::string content;
        switch (row.Kind) {
        case SettingsCase::Junk:
            // The length is passed because of the zero bytes inside. The literal is split after
            // \x7f, as the E that follows would otherwise be read as another hex digit. The
            // IMG_PATH line stands in no [Section], so it must not be taken as a setting.
            content = std::string("\x7f"
                                  "ELF\x01\x02\0\0 binary\n=\n[[[\n;;\r\nIMG_PATH=/no/section\n"
                                  "no equals sign here\n\xff\xfe\x03 trailing, no line end",
                72);
            break;
        case SettingsCase::HugeJunk:
            // 1100 KiB of filler puts the file over 1 MiB. The Dif of 77 at the top is well
            // formed, so finding the default of 10 later shows that nothing was taken from the
            // file.
            content = "[Section]\nDif= 77\n" + std::string(1100 * 1024, 'j');
            break;
        case SettingsCase::ReadOnly:
            content = GoodSettings();
            break;
        case SettingsCase::Folder:
            // The folder inside makes this one non-empty, and its presence at the end shows that
            // shutdown neither removed nor replaced it. content stays empty here.
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsFile_ + "/inside")));
            break;
        }
        if (row.Kind != SettingsCase::Folder)
            WriteWholeFile(settingsFile_, content);
        bool readOnlyBinds = true;
        ScratchMount mount;
        if (row.Kind == SettingsCase::ReadOnly) {
            ASSERT_EQ(::chmod(settingsFile_.c_str(), 0444), 0);
            // Opened for appending and without truncation, so the probe leaves the bytes alone
            // even when it succeeds.
            const int fd = ::open(settingsFile_.c_str(), O_WRONLY | O_APPEND);
            readOnlyBinds = fd < 0;
            if (fd >= 0)
                ::close(fd);
            // Root writes a read-only file all the same, but not one on a read-only file system.
            const std::string folder = RowPath("ro");
            if (!readOnlyBinds && QDir().mkpath(QString::fromStdString(folder)) && mount.Mount(folder, 0)) {
                // Moves the row to the mounted copy before the window starts. The file is written
                // first and the mount turned read-only after; the other way round, it could not be
                // written.
                settingsFile_ = folder + "/Quilmarrow.ini";
                WriteWholeFile(settingsFile_, content);
                readOnlyBinds = mount.MakeReadOnly();
            }
        }

        Start();
        EXPECT_TRUE(dialogs.Errors.empty());
        // The read-only file can still be read, so its values apply; the other three cases must
        // start with 10 and the default folder.
        const bool readable = row.Kind == SettingsCase::ReadOnly;
        EXPECT_EQ(W().hsDif->Value(), readable ? 25 : 10);
        EXPECT_EQ(Quillmarrow_B::ImgPath, readable ? row_ : Quillmarrow_B::DefaultFolder());
        EXPECT_EQ(Quillmarrow_B::PutPath, readable ? row_ : Quillmarrow_B::DefaultFolder());
        // The program works as usual; the file is not touched before shutdown.
        OpenPath(TestData("astronaut-64.jpg"));
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front();
        W().cmd_Start_Click();
        EXPECT_NE(Checksum(W().P[1]->Image()), Checksum(W().P[0]->Image()));
        EXPECT_EQ(ReadWholeFile(settingsFile_), content);

        W().Form_Unload();
        EXPECT_TRUE(dialogs.Errors.empty()) << "shutdown reports nothing";
        const std::string after = ReadWholeFile(settingsFile_);
        const std::string opened = std::string(QUILLMARROW_TEST_DATA) + "/app";
        switch (row.Kind) {
        case SettingsCase::Junk:
            // Every junk byte is kept; the settings follow in a section of their own.
            EXPECT_EQ(after.substr(0, content.size()), content);
            EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "IMG_PATH", settingsFile_), opened);
            EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "Dif", settingsFile_), "10");
            EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "PUT_PATH", settingsFile_),
                Quillmarrow_B::DefaultFolder());
            break;
        case SettingsCase::HugeJunk:
            // Too large to be read or rewritten: left exactly as it was.
            EXPECT_EQ(after, content);
            break;
        case SettingsCase::ReadOnly:
            if (readOnlyBinds) {
                EXPECT_EQ(after, content);
            } else {
                std::cout << "[ note ] " << row.Name << ": file permissions do not bind this user, "
                          << "so shutdown rewrote it\n";
                EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "IMG_PATH", settingsFile_), opened);
                // 17 is the length of the comment line that opens GoodSettings(): a rewrite may
                // change the values but has to keep that line.
                EXPECT_EQ(after.substr(0, 17), "; kept as written");
            }
            break;
        case SettingsCase::Folder:
            EXPECT_TRUE(QFileInfo(QString::fromStdString(settingsFile_)).isDir());
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(settingsFile_ + "/inside")));
            break;
        }
        // Ends the window while its settings file is still reachable; the mount, if there is one,
        // goes when the pass ends.
        window_.reset();
    }
}

} // namespace
} // namespace apptest
