# Shared by the project's scripts: Debian packages, the JUCE tree, configure.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ORVANE_BUILD_DIR:-$ROOT/build}"

say() { printf '==> %s\n' "$*" >&2; }

# ccache keys on paths relative to the clone, so a fresh clone reuses what an
# earlier one compiled.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true

# What each package is for is listed in the README.
DEBIAN_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config dpkg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    zlib1g-dev libpng-dev libjpeg-dev
    libhwy-dev
    libopenal-data
    libmysofa-dev python3-h5py
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    clang-22 libclang-rt-22-dev
    locales
)

# Only for the check in a real DAW (scripts/daw-check.sh, run by CI), so that
# building the plug-in does not install a DAW: Debian's Ardour 7 and what the
# check drives it with. Installed without Ardour's recommended video timeline.
DAW_CHECK_PACKAGES=(ardour python3 gdb xvfb xauth)

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# install_packages [--no-install-recommends] [PACKAGE...]: the given packages,
# DEBIAN_PACKAGES when none are given; only those missing are installed.
install_packages() {
    local options=() wanted=() missing=() p
    if [[ "${1:-}" == --no-install-recommends ]]; then
        options+=("$1")
        shift
    fi
    wanted=("$@")
    ((${#wanted[@]})) || wanted=("${DEBIAN_PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        say "installing Debian packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
    else
        say "Debian packages present"
    fi
    generate_test_locale
}

# The parameter texts are checked in a locale that writes decimals with a
# comma, as a host running in German would.
TEST_LOCALE=de_DE.UTF-8
generate_test_locale() {
    if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
        return
    fi
    say "generating the $TEST_LOCALE locale for the tests"
    as_root sed -i "s/^# *\($TEST_LOCALE UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$TEST_LOCALE UTF-8" /etc/locale.gen || echo "$TEST_LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
}

install_daw_check_packages() {
    install_packages --no-install-recommends "${DAW_CHECK_PACKAGES[@]}"
}

juce_dir() {
    if [[ -n "${JUCE_DIR:-}" ]]; then
        printf '%s\n' "$JUCE_DIR"
    else
        "$ROOT/scripts/fetch-juce.sh"
    fi
}

# A warning in the project's own sources fails the build where
# ORVANE_WARNINGS_AS_ERRORS=ON, as .ci/run sets it (and by default where
# CI=true), in the release build and the clang builds alike; the framework's
# own warnings never do (cmake/OrvaneWarnings.cmake). Every configure passes
# the choice, so a build directory does not keep what an earlier run chose.
warnings_option() {
    local default=OFF
    [[ "${CI:-}" == true ]] && default=ON
    printf '%s\n' "-DORVANE_WARNINGS_AS_ERRORS=${ORVANE_WARNINGS_AS_ERRORS:-$default}"
}

# configure_sanitized KIND DIR [CMAKE ARGS...]: a clang 22 build with one
# sanitizer (address, thread or realtime) in DIR. Optimised lightly, with line
# tables only: the sanitizers' reports keep their file and line, and the build
# stays quick on a machine with empty caches.
configure_sanitized() {
    local kind="$1" dir="$2"
    shift 2
    mkdir -p "$dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
        -DJUCE_DIR="$(juce_dir)" -DORVANE_SANITIZE="$kind" -DORVANE_ENGINE_ONLY=OFF -DORVANE_BUILD_BENCH=OFF \
        "$(warnings_option)" "$@" >"$dir/configure.log"
}

# The AddressSanitizer build, which the fuzzers share.
ASAN_BUILD_DIR="${ORVANE_SANITIZE_DIR:-$ROOT/build-sanitize}/address"
configure_address_build() {
    configure_sanitized address "$ASAN_BUILD_DIR" -DORVANE_FUZZ=ON
}

configure() {
    local juce
    juce=$(juce_dir)
    say "configuring in $BUILD_DIR (JUCE from $juce)"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce" "$(warnings_option)" "$@" >/dev/null
}

# Runs a command on the current display, or on a private virtual one when
# none is set (the editor tests open real windows). The virtual server never
# resets: by default it resets, forgetting every atom, whenever its last
# client leaves, and a test process starting in that moment could make the
# window-manager atoms (tests/support/X11Display.h) before the reset and find
# them gone when the framework looks them up.
with_display() {
    if [[ -z "${DISPLAY:-}" ]]; then
        xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$@"
    else
        "$@"
    fi
}

bundle_path() {
    printf '%s\n' "$BUILD_DIR/source/ZellwinOrvaneTavrine_artefacts/Release/VST3/Zellwin Orvane Tavrine.vst3"
}
