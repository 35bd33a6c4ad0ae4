// Whether every grid image in a HEIF file is covered by its tiles. libheif 1.15 decodes a grid
// whose tiles do not reach its right or bottom edge, or differ in size, and leaves the rest of
// the picture as whatever its memory held; later libheif refuses such files, and so does this
// reader, before decoding. Reads the file's top-level box headers, its 'meta' box, and the
// first bytes of each grid's description. Internal to the picture library.
#pragma once

#include <string>

namespace pictures {

class Source;

// True when the file has no grid, or every grid's tiles are all of one size and reach its
// output's right and bottom edges. False with reason (a phrase without a full stop) when a
// grid falls short, or when the boxes needed to tell cannot be read.
bool HeifGridsAreCovered(Source& source, std::string& reason);

} // namespace pictures
