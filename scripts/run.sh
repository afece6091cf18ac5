#!/usr/bin/env bash
# Installs what the build needs, builds the plug-in in Release, installs the VST3 and LV2 bundles
# for this user (~/.vst3 and ~/.lv2, replacing older copies) and starts the Standalone.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target Zarvel_VST3 Zarvel_LV2 Zarvel_Standalone

artefacts=build/Zarvel_artefacts/Release

# Copies a bundle next to the old one first and swaps it in, so a failed copy never leaves the
# host without a plug-in.
install_bundle() {
  local bundle=$1 folder=$2
  local name
  name=$(basename "$bundle")
  mkdir -p "$folder"
  rm -rf "$folder/.$name.new"
  cp -R "$bundle" "$folder/.$name.new"
  rm -rf "$folder/$name"
  mv "$folder/.$name.new" "$folder/$name"
  echo "Installed $folder/$name"
}

install_bundle "$artefacts/VST3/Zarvel.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Zarvel.lv2" "$HOME/.lv2"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the plug-ins are installed; start $artefacts/Standalone/Zarvel from a desktop session" >&2
  echo "(or run this script under xvfb-run -a)." >&2
  exit 1
fi

exec "$artefacts/Standalone/Zarvel"
