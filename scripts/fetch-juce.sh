#!/usr/bin/env bash
# Obtain JUCE 8.0.6 from Debian's trixie source package (with Debian's patches
# applied, so JUCE links the system zlib, libpng and libjpeg), unpack it once
# into a cache outside the clone, apply the fixes in scripts/juce-patches, and
# print the tree's path on stdout.
# Usage: scripts/fetch-juce.sh            (prints the JUCE tree)
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
SUITE="trixie"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/zellwin-orvane-tavrine"
TREE="$CACHE/juce-${JUCE_VERSION%%+*}"
KEYRING="/usr/share/keyrings/debian-archive-keyring.gpg"

PATCHES="$(cd "$(dirname "$0")" && pwd)/juce-patches"

say() { printf 'fetch-juce: %s\n' "$*" >&2; }

# The project's own fixes to the framework, applied once to the cached tree.
apply_project_patches() {
    local p
    for p in "$PATCHES"/*.patch; do
        [[ -e "$p" ]] || continue
        if patch -d "$TREE" -p1 -R --dry-run -s -f < "$p" >/dev/null 2>&1; then
            continue # already applied
        fi
        say "applying $(basename "$p")"
        patch -d "$TREE" -p1 -N -s < "$p"
    done
}

if [[ -f "$TREE/CMakeLists.txt" && -d "$TREE/modules/juce_audio_processors" ]]; then
    apply_project_patches
    printf '%s\n' "$TREE"
    exit 0
fi

# The Debian archive this machine's apt already uses.
mirror=$(grep -h -o -E '^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)[a-z]+://[^[:space:]]+/debian([[:space:]]|$)' \
           /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
         | grep -o -E '[a-z]+://[^[:space:]]+/debian' | head -n 1 || true)
[[ -n "$mirror" ]] || { say "no Debian archive found in this machine's apt sources"; exit 1; }

command -v dpkg-source >/dev/null || { say "dpkg-source missing: install dpkg-dev"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
signed=""
[[ -r "$KEYRING" ]] && signed="[signed-by=$KEYRING] "
printf 'deb-src %s%s %s main\n' "$signed" "$mirror" "$SUITE" > "$work/sources.list"

apt_iso() {
    apt-get -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" \
            -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= "$@"
}

say "reading the $SUITE source index"
apt_iso -qq update
say "downloading juce $JUCE_VERSION source"
(cd "$work/src" && apt_iso -qq source --download-only "juce=$JUCE_VERSION")
say "unpacking with Debian's patches"
dsc=$(ls "$work/src"/juce_*.dsc | head -n 1)
(cd "$work/src" && dpkg-source --no-check -x "$dsc" juce-tree >/dev/null)
mkdir -p "$CACHE"
rm -rf "$TREE"
mv "$work/src/juce-tree" "$TREE"
apply_project_patches
say "JUCE ready in $TREE"
printf '%s\n' "$TREE"
