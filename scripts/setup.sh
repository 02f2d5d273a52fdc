#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in and installs it into
# ~/.vst3. Run it again at any time: every step is skipped when done.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages
configure
say "building the VST3 bundle"
cmake --build "$BUILD_DIR" --target ZellwinOrvaneTavrine_VST3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zellwin Orvane Tavrine.vst3"
cp -r "$(bundle_path)" "$HOME/.vst3/"
say "installed $HOME/.vst3/Zellwin Orvane Tavrine.vst3"
