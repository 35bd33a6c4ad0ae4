/*
 * Compares drawn 3D edges with letter pictures, one letter per pixel. A table of cases feeds one
 * parameterised test, which draws each edge on a slightly larger surface and turns the result back
 * into letters with ToMap. Separate tests cover the rectangle that DrawEdge returns and an edge
 * hanging off the surface.
 */
#include "PixelMap.h"
#include "Surface.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platformtest;

namespace {

struct EdgeCase {
    // Becomes part of the generated test name, so it must be unique within the table and use only
    // letters, digits or underscores.
    const char* Name;
    unsigned Edge;
    unsigned Flags;
    std::vector<std::string> Expected; // its size is the rectangle's size, drawn at (0, 0)
};

class EdgePixels : public testing::TestWithParam<EdgeCase> { };

TEST_P(EdgePixels, MatchTheClassicLayout) {
    const EdgeCase& c = GetParam();
    // The width comes from the first row, so a case needs at least one row and all its rows must
    // have equal length.
    const int w = static_cast<int>(c.Expected[0].size());
    const int h = static_cast<int>(c.Expected.size());
    // One spare pixel on every side shows that nothing is drawn outside the rectangle.
    Surface s = BlankSurface(w + 2, h + 2);
    s.DrawEdge({ 1, 1, w + 1, h + 1 }, c.Edge, c.Flags);
    std::vector<std::string> expected { std::string(w + 2, '.') };
    for (const std::string& row : c.Expected)
        expected.push_back("." + row + ".");
    expected.push_back(std::string(w + 2, '.'));
    // ToMap also takes the expected picture, because two letters can stand for the same colour and
    // it then keeps the expected one.
    EXPECT_EQ(ToMap(s, expected), expected);
}

// An edge has an outer and an inner ring, each with a top-left and a bottom-right colour. Right
// and bottom own the shared corners, which is why a one-pixel raised rectangle is just D. BF_SOFT
// exchanges the top-left colours of the two rings: raised goes from L outside and H inside to H
// outside and L inside. Leaving out a side lets its neighbours run the full length, as in
// TopLeftOnly.
const EdgeCase EdgeCases[] = {
    { "RaisedOuter", BDR_RAISEDOUTER, BF_RECT, { "LLLLD", "L...D", "L...D", "DDDDD" } },
    { "SunkenOuter", BDR_SUNKENOUTER, BF_RECT, { "SSSSH", "S...H", "S...H", "HHHHH" } },
    { "RaisedInnerAlone", BDR_RAISEDINNER, BF_RECT, { "HHHHS", "H...S", "H...S", "SSSSS" } },
    { "SunkenInnerAlone", BDR_SUNKENINNER, BF_RECT, { "DDDDL", "D...L", "D...L", "LLLLL" } },
    { "Raised", EDGE_RAISED, BF_RECT, { "LLLLD", "LHHSD", "LSSSD", "DDDDD" } },
    { "Sunken", EDGE_SUNKEN, BF_RECT, { "SSSSH", "SDDLH", "SLLLH", "HHHHH" } },
    { "Bump", EDGE_BUMP, BF_RECT, { "LLLLD", "LDDLD", "LLLLD", "DDDDD" } },
    { "Etched", EDGE_ETCHED, BF_RECT, { "SSSSH", "SHHSH", "SSSSH", "HHHHH" } },
    { "RaisedOuterSoft", BDR_RAISEDOUTER, BF_RECT | BF_SOFT, { "HHHHD", "H...D", "H...D", "DDDDD" } },
    { "SunkenOuterSoft", BDR_SUNKENOUTER, BF_RECT | BF_SOFT, { "DDDDH", "D...H", "D...H", "HHHHH" } },
    { "RaisedSoft", EDGE_RAISED, BF_RECT | BF_SOFT, { "HHHHD", "HLLSD", "HSSSD", "DDDDD" } },
    { "SunkenSoft", EDGE_SUNKEN, BF_RECT | BF_SOFT, { "DDDDH", "DSSLH", "DLLLH", "HHHHH" } },
    { "BumpSoft", EDGE_BUMP, BF_RECT | BF_SOFT, { "HHHHD", "HSSLD", "HLLLD", "DDDDD" } },
    { "EtchedSoft", EDGE_ETCHED, BF_RECT | BF_SOFT, { "DDDDH", "DLLSH", "DSSSH", "HHHHH" } },
    { "TopLeftOnly", EDGE_RAISED, BF_LEFT | BF_TOP, { "LLLLL", "LHHHH", "LH...", "LH..." } },
    { "BottomRightOnly", EDGE_RAISED, BF_BOTTOM | BF_RIGHT, { "...SD", "...SD", "SSSSD", "DDDDD" } },
    { "TopOnly", EDGE_SUNKEN, BF_TOP, { "SSSSS", "DDDDD", ".....", "....." } },
    { "RightOnly", EDGE_SUNKEN, BF_RIGHT, { "...LH", "...LH", "...LH", "...LH" } },
    { "Middle", EDGE_RAISED, BF_RECT | BF_MIDDLE, { "LLLLLD", "LHHHSD", "LHFFSD", "LSSSSD", "DDDDDD" } },
    { "Flat", EDGE_RAISED, BF_RECT | BF_FLAT, { "SSSSS", "SFFFS", "SFFFS", "SSSSS" } },
    { "Mono", EDGE_SUNKEN, BF_RECT | BF_MONO | BF_MIDDLE, { "KKKKK", "KWWWK", "KWWWK", "KKKKK" } },
    { "BothBitsOfARingDrawNothing", BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT,
        { ".....", ".....", "....." } },
    { "OnePixelRectangle", EDGE_RAISED, BF_RECT, { "D" } },
    { "TwoByTwo", EDGE_RAISED, BF_RECT, { "LD", "DD" } },
};

INSTANTIATE_TEST_SUITE_P(Edges, EdgePixels, testing::ValuesIn(EdgeCases),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.Name); });

TEST(EdgeAdjust, ReturnsTheInteriorOnlyWhenAsked) {
    Surface s(10, 10);
    const Rect r { 1, 2, 9, 8 };
    EXPECT_EQ(s.DrawEdge(r, EDGE_RAISED, BF_RECT), r);
    // Two rings move every side in by 2, so { 1, 2, 9, 8 } becomes { 3, 4, 7, 6 }.
    EXPECT_EQ(s.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST), (Rect { 3, 4, 7, 6 }));
    // Only sides that are drawn move, here by one ring: left goes from 1 to 2 and bottom from 8 to
    // 7.
    EXPECT_EQ(s.DrawEdge(r, BDR_SUNKENOUTER, BF_LEFT | BF_BOTTOM | BF_ADJUST), (Rect { 2, 2, 9, 7 }));
    // With no ring requested there is nothing to step over, so the rectangle comes back unchanged
    // even with BF_ADJUST.
    EXPECT_EQ(s.DrawEdge(r, 0, BF_RECT | BF_ADJUST), r);
}

TEST(EdgeAdjust, ClipsToTheSurface) {
    Surface s = BlankSurface(3, 3);
    s.DrawEdge({ -2, -2, 2, 2 }, EDGE_RAISED, BF_RECT);
    // Of the 4 x 4 edge only its bottom-right 2 x 2 corner lies on the surface.
    const std::vector<std::string> expected { "SD.", "DD.", "..." };
    // Unclipped, the last two rows would read LSSD and DDDD; their right halves are what remains.
    EXPECT_EQ(ToMap(s, expected), expected);
}

} // namespace
