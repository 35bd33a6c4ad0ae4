// The main of every test binary: a Qt application on the offscreen platform (so that text,
// fonts and widgets work without a display), then GoogleTest.
#include "pictures/Limits.h"

#include <QApplication>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // As the programs do: Qt's readers (the JPEG fallback, the tests' references) take any
    // picture the limits let through.
    QImageReader::setAllocationLimit(pictures::LargestPictureMegabytes);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
