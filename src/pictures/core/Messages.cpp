/*
 * Builds each sentence by setting PictureKindName's word for the kind between fixed text, with
 * reason placed just before the full stop.
 */
#include "Messages.h"

namespace pictures {

std::string DamagedMessage(PictureKind kind, const std::string& reason) {
    return std::string("The ") + PictureKindName(kind) + " file is damaged: " + reason + ".";
}

std::string EndsEarlyMessage(PictureKind kind) {
    return std::string("The ") + PictureKindName(kind)
        + " file is incomplete or damaged: its data ends early.";
}

} // namespace pictures
