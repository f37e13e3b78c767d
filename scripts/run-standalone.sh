#!/usr/bin/env bash
# Installs what is missing, builds a Release build and launches the standalone.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=OFF
cmake --build build/release --parallel "$(nproc)" --target Halcyra_Standalone Halcyra_LV2 Halcyra_VST3
exec "build/release/Halcyra_artefacts/Release/Standalone/Halcyra" "$@"
