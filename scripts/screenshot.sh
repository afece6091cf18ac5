#!/usr/bin/env bash
# Renews the README's pictures of the editor: builds the GUI test program and renders the editor at
# 1024 x 768 (docs/editor.png) and collapsed to 820 x 615 (docs/editor-collapsed.png) on a virtual
# X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "$(nproc)" --target ZarvelGuiTests

mkdir -p docs
ZARVEL_SCREENSHOT_DIR="$PWD/docs" xvfb-run -a build/tests/ZarvelGuiTests \
    --gtest_filter='EditorFixture.ScreenshotAtDefaultAndCollapsedSizes'
echo "Wrote docs/editor.png and docs/editor-collapsed.png"
