#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each over its seed corpus for a bounded
# time on every core; exits non-zero on any finding (crash, sanitizer report, hang, leak).
#   scripts/fuzz.sh [SECONDS]    # per target, default 120
# HALCYRA_FUZZ_JOBS sets the number of parallel compilers and fuzzing processes (default:
# every core).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-120}"
jobs="${HALCYRA_FUZZ_JOBS:-$(nproc)}"

scripts/install-deps.sh

# -O1 as for the other sanitizer builds: the framework compiles in minutes, not a quarter hour.
tree=build/fuzz
cmake -S . -B "$tree" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHALCYRA_FUZZ=ON \
    -DHALCYRA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build "$tree" --parallel "$jobs" --target halcyra-state-fuzzer halcyra-audio-file-fuzzer

# New inputs go to a scratch corpus, so the committed seeds stay as they are; findings
# are kept in build/fuzz/findings for a look afterwards.
findings="$tree/findings"
rm -rf "$findings"
mkdir -p "$findings"
export ASAN_OPTIONS="abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan-framework.supp"

status=0
for pair in "halcyra-state-fuzzer:tests/fuzz/corpus" "halcyra-audio-file-fuzzer:tests/fuzz/audio-corpus"; do
    target="${pair%%:*}"
    seeds="${pair#*:}"
    scratch="$tree/corpus-$target"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    echo "fuzzing $target for ${seconds}s on $jobs processes"
    if ! "$tree/fuzz/$target" -fork="$jobs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/$target-" -print_final_stats=1 "$scratch" "$seeds" \
            > "$tree/$target.log" 2>&1; then
        status=1
    fi
    grep -E "^#[0-9]+: cov" "$tree/$target.log" | tail -n 1 || true
    if [ -n "$(ls -A "$findings")" ]; then
        status=1
    fi
done

if [ "$status" -ne 0 ]; then
    echo "fuzzing found something: see $tree/*.log and $findings" >&2
    ls -l "$findings" >&2
fi
exit "$status"
