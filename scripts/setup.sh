#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in, installs it into
# ~/.vst3 and renders a demo through it. Run it again at any time: every step
# is skipped when done, and the demo is rendered afresh.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
say "building the VST3 bundle, the LV2 plug-ins and orvane-render"
cmake --build "$BUILD_DIR" --target ZellwinOrvaneTavrine_VST3 ZellwinOrvaneTavrine_LV2 orvane-render
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zellwin Orvane Tavrine.vst3"
cp -r "$(bundle_path)" "$HOME/.vst3/"
say "installed $HOME/.vst3/Zellwin Orvane Tavrine.vst3"
# The thirteen LV2 plug-ins, one bundle per layout, where Linux LV2 hosts look.
mkdir -p "$HOME/.lv2"
for lv2 in "$BUILD_DIR/lv2/"*.lv2; do
    rm -rf "$HOME/.lv2/$(basename "$lv2")"
    cp -r "$lv2" "$HOME/.lv2/"
done
say "installed the LV2 plug-ins in $HOME/.lv2 (Zellwin Orvane Tavrine *.lv2)"

# The demo: a generated click train through factory presets, rendered by
# the installed bundle, with the echogram and the top view of each.
DEMO_DIR="$ROOT/out/demo"
RENDER="$BUILD_DIR/tools/render/orvane-render"
mkdir -p "$DEMO_DIR"
render_demo() {
    local name=$1 preset=$2 layout=$3
    shift 3
    say "rendering \"$preset\" in $layout $*"
    "$RENDER" --plugin "$HOME/.vst3/Zellwin Orvane Tavrine.vst3" \
        --signal clicks --length 2 --layout "$layout" --preset "$preset" "$@" \
        -o "$DEMO_DIR/$name.wav" --echogram "$DEMO_DIR/$name-echogram.png" \
        --topview "$DEMO_DIR/$name-topview.png"
}
render_demo rotating-cathedral-7.1.4 "Rotating Cathedral" 7.1.4
render_demo wide-stereo-echo-stereo "Wide Stereo Echo" stereo
# The same rotating field on a stereo track, rendered for headphones.
render_demo rotating-cathedral-headphones "Rotating Cathedral" stereo --set output=Headphones
# The particle cloud on a 3rd-order Ambisonics track (16 channels, AmbiX),
# for an AmbiX decoder to play on speakers or headphones.
render_demo particle-halo-ambix3 "Particle Halo" ambix3
say "demo written to $DEMO_DIR:"
ls -1 "$DEMO_DIR" >&2
