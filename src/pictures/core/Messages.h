// The words every kind's messages share. Internal to the picture library.
#pragma once

#include "pictures/Kind.h"

#include <string>

namespace pictures {

// "The <kind> file is damaged: <reason>." with reason a phrase without its full stop.
std::string DamagedMessage(PictureKind kind, const std::string& reason);
// "The <kind> file is incomplete or damaged: its data ends early."
std::string EndsEarlyMessage(PictureKind kind);

} // namespace pictures
