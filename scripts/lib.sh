# Shared by scripts/run, scripts/test and scripts/fuzz: what the project needs from Debian, and
# installing whatever of it is missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Building and running the program (scripts/run, and the README's install): the compiler and
# build tools, Qt, libjpeg, giflib (GIF pictures), libpng (PNG pictures, and the companion's PNG
# output) with zlib, libtiff (TIFF pictures), libwebp (WebP), libjxl (JPEG XL), libheif with
# libde265 and libaom (HEIF and AVIF; the reader's own decoders use the last two directly), ISA-L
# (which inflates plain 8-bit PNG files), lcms2 (colour profiles converted to sRGB), libpotrace
# (the trace behind the SVG and PDF output),
# Qt's Japanese translation, Qt Linguist's tools (the messages' catalogue is built with them)
# and the window's Japanese font; update-desktop-database, which the
# install runs so that file managers offer the program under "Open with".
REQUIRED_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools
    libjpeg62-turbo-dev libgif-dev libpng-dev zlib1g-dev libtiff-dev libwebp-dev libjxl-dev
    libheif-dev libde265-dev libaom-dev libisal-dev liblcms2-dev libpotrace-dev
    fonts-ipafont-gothic
    desktop-file-utils
)

# The tests, benchmarks and fuzzing on top of that (scripts/test, scripts/fuzz): GoogleTest and
# Google Benchmark; Xvfb, xdotool and python3 for the end-to-end tests, TurboJPEG for their
# JPEG checks and xclip for their look at the clipboard; D-Bus, the AT-SPI bus and its Python
# bindings for the screen-reader check; appstreamcli, desktop-file-validate and groff for the
# metainfo, desktop entry and man pages; gio and the shared MIME database for what file
# managers offer after an install; GNU parallel for the companion's test of spreading a batch;
# clang with libFuzzer; clang-format and clang-tidy for scripts/lint; ImageMagick, cjpeg and
# djpeg, and GNU time for the companion's comparison scripts in bench/sketch-cli; rsvg-convert
# and pdftoppm, which render the traced SVG and PDF back for their tests, and the potrace
# command that bench/vector times the trace against; tificc (liblcms2-utils), the independent
# colour transform the colour tests check against.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool python3 libturbojpeg0 xclip
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    appstream groff-base libglib2.0-bin shared-mime-info
    parallel
    clang-14 libclang-rt-14-dev
    clang-format-14 clang-tidy-14
    imagemagick libjpeg-turbo-progs time
    librsvg2-bin poppler-utils potrace
    liblcms2-utils
)

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What scripts/run builds in build/ (the README's install builds the same there): the program,
# optimised, without the tests and benchmarks.
RUN_CONFIGURATION=(Release -DBUILD_TESTING=OFF -DQUILLMARROW_BUILD_BENCH=OFF)

# What scripts/test builds in build/test, whose compile commands scripts/lint reads:
# RelWithDebInfo without NDEBUG (optimised, with assertions), warnings as errors.
TEST_CONFIGURATION=(RelWithDebInfo -DQUILLMARROW_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g")

# configure BUILD_DIR BUILD_TYPE [extra cmake args...]
configure() {
    local dir="$1" type="$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

# configure_and_build BUILD_DIR BUILD_TYPE [extra cmake args...]
configure_and_build() {
    configure "$@"
    cmake --build "$1" -j "$JOBS"
}
