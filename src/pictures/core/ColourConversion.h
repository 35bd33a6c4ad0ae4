// What the loader does to a decoder's rows before anyone sees them: converts them to sRGB from
// the file's colour description with lcms2 (perceptual intent, black-point compensation), in
// place, a row at a time. Nothing is done to a picture without a description, or with one that
// is sRGB by its content: its pixels stay exactly as decoded. When colour is not managed, or
// the description cannot be used (a profile lcms2 cannot read, or of other colours than the
// picture's), the stored numbers are kept; CMYK samples are then made colours by the formula
// every reader used before (CmykConversion.h). Internal to the picture library.
#pragma once

#include "PlatformNames.h"
#include "pictures/ColourDescription.h"

#include <cstddef>
#include <cstdint>

namespace pictures {

class ColourConversion {
public:
    // The conversion for a picture of that description; managed false keeps the stored numbers.
    ColourConversion(const ColourDescription& colour, bool managed);
    ~ColourConversion();
    ColourConversion(const ColourConversion&) = delete;
    ColourConversion& operator=(const ColourConversion&) = delete;

    // Whether Apply() changes any row.
    bool Changes() const { return way_ != Way::None; }
    // Whether the file's colour description is what the rows are converted by.
    bool Converts() const { return way_ == Way::Transform || way_ == Way::GreyTable; }
    // Whether Apply() costs more than the decoding does (lcms2's transform, about 100
    // megapixels a second on one core), so that it pays to spread it over threads.
    bool Costly() const { return way_ == Way::Transform; }

    // Converts count pixels of row, as the decoder gave them, to the surface's 0x00BBGGRR sRGB.
    // Several threads may convert rows of their own at once.
    void Apply(std::uint32_t* row, std::size_t count) const;

private:
    enum class Way { None, Transform, GreyTable, AdobeFormula, InkFormula };

    Way way_ = Way::None;
    void* transform_ = nullptr; // lcms2's, for Way::Transform
    bool clearFourthByte_ = false; // CMYK through the transform leaves K there
    Color grey_[256] {}; // each grey level's colour, for Way::GreyTable
};

} // namespace pictures
