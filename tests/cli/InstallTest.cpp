// The install puts the companion's manual page and bash completion in their places; the page
// reads without groff warnings, both know every option --help lists, and bash offers the
// pictures of every kind read.
#include "CliOptions.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The long options --help lists.
QStringList HelpOptions() {
    QStringList options;
    // At least two characters must follow the dashes, the first a letter, so a lone "--" in the
    // text is not taken for an option.
    auto matches = QRegularExpression("--[a-z][a-z-]+").globalMatch(QString::fromStdString(cli::UsageText()));
    while (matches.hasNext())
        options << matches.next().captured(0);
    // The help may mention an option more than once.
    options.removeDuplicates();
    return options;
}

QString Output(const QString& program, const QStringList& arguments, QString* errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // Two minutes at most. The checks are EXPECT and not ASSERT because a fatal one cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(Install, ManualPageAndBashCompletion) {
    QTemporaryDir prefix;
    // The temporary prefix keeps the install out of the system's folders, and it goes when the
    // test ends.
    Output(QUILLMARROW_CMAKE_COMMAND, { "--install", QUILLMARROW_BUILD_DIR, "--prefix", prefix.path() });
    const QString page = prefix.filePath("share/man/man1/quillmarrow-sketch.1");
    const QString completion = prefix.filePath("share/bash-completion/completions/quillmarrow-sketch");
    ASSERT_TRUE(QFile::exists(prefix.filePath("bin/quillmarrow-sketch")));
    ASSERT_TRUE(QFile::exists(page));
    ASSERT_TRUE(QFile::exists(completion));
    EXPECT_EQ(Output(prefix.filePath("bin/quillmarrow-sketch"), { "--version" }),
        QString::fromStdString(cli::VersionText()));

    const QStringList options = HelpOptions();
    // If the search in the help found nothing, the loops over the options below would pass without
    // checking anything; two known options rule that out.
    ASSERT_TRUE(options.contains("--quality") && options.contains("--out-dir"))
        << options.join(' ').toStdString();
    const QString groff = QStandardPaths::findExecutable("groff");
    // Without groff on the machine this part is left out and the rest still runs.
    if (!groff.isEmpty()) {
        QString warnings;
        // All warnings are switched on. The text may show bold as a letter, a backspace and the
        // letter again; the pattern below holds a real backspace character, not a word boundary,
        // and reduces this to one letter.
        const QString text = Output(groff, { "-man", "-Tutf8", "-ww", page }, &warnings);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
        // groff hyphenates with U+2010 only where asked; the options read as typed.
        const QString plain = QString(text).remove(QRegularExpression(".\b"));
        for (const QString& option : options)
            EXPECT_TRUE(plain.contains(option) || plain.contains(QString(option).replace('-', QChar(0x2010))))
                << "the manual page lacks " << option.toStdString();
    }

    // A folder of pictures of every kind read or written, in either case, beside other files.
    QTemporaryDir pictures;
    QStringList offered = { "IMG_0001.HEIC", "a.bmp", "b.JPG", "c.jpeg", "d.jpe", "e.jfif", "f.gif", "g.ico",
        "h.png", "i.webp", "j.tif", "k.TIFF", "l.heif", "m.hif", "n.avif", "o.jxl", "p.svg", "q.PDF" };
    // Opening for writing creates each file empty, since only names matter to the completion. The
    // two extra names stay out of the expected list; photo.heic.part has a picture's extension,
    // but not at its end.
    for (const QString& name : offered + QStringList { "notes.txt", "photo.heic.part" })
        ASSERT_TRUE(QFile(pictures.filePath(name)).open(QIODevice::WriteOnly)) << name.toStdString();
    // A folder must be offered as well, or one could not complete a path through it.
    ASSERT_TRUE(QDir(pictures.path()).mkdir("folder"));
    offered << "folder";
    offered.sort();

    // What bash offers after each of these words.
    const QString script = "source '" + completion
        + "'\n"
          "offer() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _quillmarrow_sketch; echo "
          "\"${COMPREPLY[*]}\"; }\n"
          "offer quillmarrow-sketch --\n"
          "offer quillmarrow-sketch --pattern ''\n"
          "offer quillmarrow-sketch --format = ''\n"
          "offer quillmarrow-sketch --quality ''\n"
          "offer quillmarrow-sketch --paper L\n"
          "cd '"
        + pictures.path() + "' && offer quillmarrow-sketch --effect 20 ''\n";
    // The script's offer fills the variables bash sets for a completion, with the last word as the
    // one being typed, and prints the replies on one line, so lines[n] answers the n-th offer.
    // "--format = ''" is split the way bash splits --format= at the equals sign.
    const QStringList lines = Output("bash", { "-c", script }).split('\n');
    ASSERT_GE(lines.size(), 6);
    for (const QString& option : options)
        EXPECT_TRUE(lines[0].split(' ').contains(option)) << "bash does not offer " << option.toStdString();
    EXPECT_EQ(lines[1], "1 2");
    EXPECT_EQ(lines[2], "bmp jpg png svg pdf");
    // For a free number there is nothing to suggest, and file names must not appear instead.
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Letter Legal");
    // Both lists are sorted because the order of bash's replies does not matter. Splitting at
    // spaces works as none of the names contains one.
    QStringList names = lines[5].split(' ');
    names.sort();
    EXPECT_EQ(names.join(' ').toStdString(), offered.join(' ').toStdString());
}

} // namespace
