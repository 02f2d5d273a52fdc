#!/usr/bin/env bash
# Regenerates the four fonts the zwui toolkit embeds, in source/zwui/fonts:
#   NotoSansJP-Regular.ttf, NotoSansJP-Bold.ttf      (text family)
#   SpaceGrotesk-Medium.ttf, SpaceGrotesk-Bold.ttf   (figure family)
# They come from the Fontsource packages' Latin WOFF2 files, fetched with
# `npm pack`, and are turned into plain TrueType cut down to Latin-1 (plus
# U+2026, the ellipsis JUCE draws when it shortens a text). The results are
# committed; the build never downloads a font.
#
# Needs: npm, tar and Debian's python3-fonttools and python3-brotli
#   apt-get install python3-fonttools python3-brotli
# Usage: scripts/make-fonts.sh
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/source/zwui/fonts"
NOTO_PKG="@fontsource/noto-sans-jp@5.3.1"
GROTESK_PKG="@fontsource/space-grotesk@5.3.0"
# Debian's interpreter, where python3-fonttools lives (a pyenv or venv python
# on PATH would not see it).
PYTHON="${PYTHON:-/usr/bin/python3}"

say() { printf 'make-fonts: %s\n' "$*" >&2; }

"$PYTHON" -c 'import fontTools.subset, brotli' 2>/dev/null \
    || { say "python3-fonttools and python3-brotli are needed (apt-get install python3-fonttools python3-brotli)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

say "fetching $NOTO_PKG and $GROTESK_PKG"
(cd "$work" && npm pack --silent "$NOTO_PKG" "$GROTESK_PKG" >/dev/null)
mkdir -p "$work/noto" "$work/grotesk"
tar xzf "$work"/fontsource-noto-sans-jp-*.tgz -C "$work/noto"
tar xzf "$work"/fontsource-space-grotesk-*.tgz -C "$work/grotesk"

mkdir -p "$OUT"
"$PYTHON" - "$work" "$OUT" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools import subset

work, out = sys.argv[1], sys.argv[2]

# (source WOFF2, output file, family name, style name)
fonts = [
    ("noto/package/files/noto-sans-jp-latin-400-normal.woff2", "NotoSansJP-Regular.ttf", "Noto Sans JP", "Regular"),
    ("noto/package/files/noto-sans-jp-latin-700-normal.woff2", "NotoSansJP-Bold.ttf", "Noto Sans JP", "Bold"),
    ("grotesk/package/files/space-grotesk-latin-500-normal.woff2", "SpaceGrotesk-Medium.ttf", "Space Grotesk", "Medium"),
    ("grotesk/package/files/space-grotesk-latin-700-normal.woff2", "SpaceGrotesk-Bold.ttf", "Space Grotesk", "Bold"),
]

# Printable ASCII, the Latin-1 supplement, and the ellipsis.
unicodes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2026]

for source, target, family, style in fonts:
    # Keep the source's timestamp so a rerun gives identical files.
    font = TTFont(f"{work}/{source}", recalcTimestamp=False)

    options = subset.Options()
    options.flavor = None            # plain TrueType, not WOFF2
    options.layout_features = ["*"]  # keep kerning and ligatures
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)

    # The packaged files carry the names of the variable font they were cut
    # from ("Noto Sans JP Thin", "Space Grotesk Light"); name them for what
    # they are.
    names = font["name"]
    full = f"{family} {style}"
    postscript = f"{family.replace(' ', '')}-{style}"
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22, 25):
            names.removeNames(nameID=record.nameID)
    for nameID, value in ((1, family if style in ("Regular", "Bold") else full),
                          (2, style if style in ("Regular", "Bold") else "Regular"),
                          (3, f"{postscript};zwui"),
                          (4, full),
                          (6, postscript),
                          (16, family),
                          (17, style)):
        names.setName(value, nameID, 3, 1, 0x409)
        names.setName(value, nameID, 1, 0, 0)
    if "STAT" in font:
        del font["STAT"]

    font.flavor = None
    font.save(f"{out}/{target}")
    cmap = font.getBestCmap()
    missing = [hex(u) for u in unicodes if u not in cmap]
    print(f"{target}: {len(cmap)} characters" + (f", missing {missing}" if missing else ""))
PY

cp "$work/noto/package/LICENSE" "$OUT/OFL.txt"
{
    printf '\n\n'
    printf '%s\n' "-----------------------------------------------------------"
    printf '%s\n' "Space Grotesk (SpaceGrotesk-Medium.ttf, SpaceGrotesk-Bold.ttf):"
    head -n 1 "$work/grotesk/package/LICENSE"
    printf '%s\n' "Licensed under the same SIL Open Font License, Version 1.1, above."
    printf '%s\n' "Noto Sans JP (NotoSansJP-Regular.ttf, NotoSansJP-Bold.ttf): Copyright Google Inc."
    printf '%s\n' "The files here are subsets converted to TrueType by scripts/make-fonts.sh;"
    printf '%s\n' "they are Modified Versions in the sense of the licence."
} >> "$OUT/OFL.txt"
ls -l "$OUT" >&2
say "done"
