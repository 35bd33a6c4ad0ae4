// A kind still read by its table of routes (LegacyReader.h), seen through the one reader
// interface: the header read as the whole-picture route read it, the rows of its band reader
// when the caller reads rows in order, or of its whole-picture decode when the caller gathers
// the whole picture. Internal to the picture library; it goes once every kind has a decoder.
#pragma once

#include "Decoder.h"
#include "LegacyReader.h"

namespace pictures {

class LegacyKind final : public KindReader {
public:
    explicit LegacyKind(const LegacyReader& legacy)
        : legacy_(legacy) { }
    KindAbilities Abilities() const override { return {}; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override;

private:
    const LegacyReader& legacy_;
};

} // namespace pictures
