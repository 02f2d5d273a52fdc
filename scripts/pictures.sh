#!/usr/bin/env bash
# Regenerates the pictures in docs/pictures that the README shows: the editor
# as its tests draw it (the top view live in each mode) and an echogram of a
# factory preset rendered through the built bundle by orvane-render.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
cmake --build "$BUILD_DIR" --target editor_tests orvane-render ZellwinOrvaneTavrine_VST3

# The editor tests write their pictures into the build folder.
with_display "$BUILD_DIR/tests/editor/editor_tests" \
    --gtest_filter='EditorTest.TheTopViewShows*:EditorTest.TheCloudIs*:EditorTest.EachSpeakerGlows*:EditorTest.AFieldsTopViewShowsDirectionsAndNoSpeakers:EditorTest.TheHeadLineNamesTheHeadInUse*:EditorTest.TheTopViewsHeadTurnsWithTheTrackedYaw' >/dev/null

OUT="$ROOT/docs/pictures"
mkdir -p "$OUT"
PICTURES="$BUILD_DIR/pictures/editor"
cp "$PICTURES/live-taps-714.png" "$OUT/editor-taps-detail.png"
cp "$PICTURES/live-particles-51-compact.png" "$OUT/editor-particles-compact.png"
cp "$PICTURES/live-channels-51.png" "$OUT/editor-channels-detail.png"
cp "$PICTURES/field-ambisonics-3-detail-taps.png" "$OUT/editor-taps-ambisonics-detail.png"
cp "$PICTURES/head-loaded-detail.png" "$OUT/editor-head-detail.png"
cp "$PICTURES/head-tracking/head-turned-taps-detail.png" "$OUT/editor-head-tracking-detail.png"

# A click train through "Rotating Cathedral" in 7.1.4: where and when its
# echoes arrive.
"$BUILD_DIR/tools/render/orvane-render" --plugin "$(bundle_path)" \
    --signal clicks --length 2 --layout 7.1.4 --preset "Rotating Cathedral" \
    -o "$BUILD_DIR/pictures/rotating-cathedral.wav" --echogram "$OUT/echogram-rotating-cathedral-714.png"
say "pictures written to $OUT"
ls -1 "$OUT" >&2
