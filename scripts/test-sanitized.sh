#!/usr/bin/env bash
# Builds the engine tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
# With --thread, builds them with ThreadSanitizer instead and runs the threading tests.
set -euo pipefail
cd "$(dirname "$0")/.."

# -O1: what the sanitizers are made for, and it compiles the framework's largest units in
# seconds where -O2 -g takes a quarter of an hour.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
       "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

scripts/install-deps.sh

if [ "${1:-}" = "--thread" ]; then
    tree=build/tsan
    cmake -S . -B "$tree" "${flags[@]}" -DHALCYRA_TSAN=ON
    cmake --build "$tree" --parallel "$(nproc)" --target halcyra-tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        "$tree/tests/halcyra-tests" --gtest_filter='Threads.*:Routing.*:Pipeline.*'
    exit 0
fi

tree=build/asan
cmake -S . -B "$tree" "${flags[@]}" -DHALCYRA_SANITIZE=ON
cmake --build "$tree" --parallel "$(nproc)" --target halcyra-tests
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$tree/tests/halcyra-tests"
