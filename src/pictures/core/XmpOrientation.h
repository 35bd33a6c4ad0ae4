// The orientation an XMP packet gives a picture: its tiff:Orientation property, numbered as
// EXIF numbers it. Internal to the picture code, for the kinds that hold XMP (PNG, WebP).
#pragma once

#include <string_view>

namespace pictures {

// The Orientation property of the namespace http://ns.adobe.com/tiff/1.0/ (by the prefix the
// packet binds to it, "tiff" when it binds none), written as an attribute of a description
// (tiff:Orientation="6") or as an element (<tiff:Orientation>6</tiff:Orientation>); the first
// one found counts. 1 to 8; 1 when there is none, or its value is not one of those.
int XmpOrientation(std::string_view xmp);

} // namespace pictures
