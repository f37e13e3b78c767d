#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DHALCYRA_BUILD_TESTS=ON
cmake --build build/test --parallel "$(nproc)"
cd build/test
ctest --output-on-failure --parallel "$(nproc)" "$@"
