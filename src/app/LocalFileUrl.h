// "file:" URLs as a file manager drops them or a desktop entry's %f hands them over.
#pragma once

#include <optional>
#include <string>

class QUrl;

namespace app {

// The local path that url names: a valid file URL with an absolute path and no host, or the
// host "localhost" (any case). Empty for any other URL: another host's file (which Qt would
// turn into "//host/path", a path on this machine that the URL never named), a relative
// path, another scheme.
std::optional<std::string> LocalPathOf(const QUrl& url);

} // namespace app
