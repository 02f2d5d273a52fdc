#!/usr/bin/env bash
# Obtain JUCE 8.0.6 from Debian's trixie source package (with Debian's patches
# applied, so JUCE links the system zlib, libpng and libjpeg), unpack it once
# into a cache outside the clone, apply the fixes in scripts/juce-patches, and
# print the tree's path on stdout. The tree records which patches it carries:
# a patch added since is applied to the cached tree, and a patch changed or
# removed since makes the tree be fetched and patched afresh.
# Usage: scripts/fetch-juce.sh            (prints the JUCE tree)
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
SUITE="trixie"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/zellwin-orvane-tavrine"
TREE="$CACHE/juce-${JUCE_VERSION%%+*}"
KEYRING="/usr/share/keyrings/debian-archive-keyring.gpg"

PATCHES="$(cd "$(dirname "$0")" && pwd)/juce-patches"

STAMP="$TREE/.zellwin-orvane-tavrine-patches"

say() { printf 'fetch-juce: %s\n' "$*" >&2; }

# One line per patch in scripts/juce-patches: its checksum and name.
wanted_patches() {
    local p
    for p in "$PATCHES"/*.patch; do
        [[ -e "$p" ]] || continue
        printf '%s  %s\n' "$(sha256sum < "$p" | cut -d ' ' -f 1)" "$(basename "$p")"
    done
}

# The project's own fixes to the framework, each applied once to the cached
# tree; fails when one does not apply (none of its hunks are then applied).
# A patch the tree's record lists is applied already; asking patch whether it
# could be taken back would fail wherever a later patch changed its context,
# and the whole tree would be fetched and patched afresh under any build
# running beside it.
apply_project_patches() {
    local p recorded=""
    [[ -f "$STAMP" ]] && recorded=$(cat "$STAMP")
    for p in "$PATCHES"/*.patch; do
        [[ -e "$p" ]] || continue
        if grep -qxF -- "$(sha256sum < "$p" | cut -d ' ' -f 1)  $(basename "$p")" <<<"$recorded"; then
            continue # recorded as applied
        fi
        if patch -d "$TREE" -p1 -R --dry-run -s -f < "$p" >/dev/null 2>&1; then
            continue # already applied
        fi
        patch -d "$TREE" -p1 -N --dry-run -s -f < "$p" >/dev/null 2>&1 || { say "$(basename "$p") does not apply"; return 1; }
        say "applying $(basename "$p")"
        patch -d "$TREE" -p1 -N -s -f < "$p" >/dev/null || return 1
    done
    wanted_patches > "$STAMP"
}

# Brings the cached tree up to the current patches. False when it is missing,
# or carries a patch that has since changed or gone (a tree from before the
# record was kept carries exactly the patches found applied).
cached_tree_is_current() {
    [[ -f "$TREE/CMakeLists.txt" && -d "$TREE/modules/juce_audio_processors" ]] || return 1
    if [[ -f "$STAMP" ]]; then
        local wanted line
        wanted=$(wanted_patches)
        [[ "$(cat "$STAMP")" == "$wanted" ]] && return 0
        while IFS= read -r line; do
            grep -qxF -- "$line" <<<"$wanted" || { say "cached JUCE carries a patch changed or removed since: ${line##* }"; return 1; }
        done < "$STAMP"
    fi
    apply_project_patches
}

# Several clones on one machine share the cache: one of them at a time.
mkdir -p "$CACHE"
exec 9> "$CACHE/.lock"
flock 9

if cached_tree_is_current; then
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
rm -rf "$TREE"
mv "$work/src/juce-tree" "$TREE"
apply_project_patches
say "JUCE ready in $TREE"
printf '%s\n' "$TREE"
