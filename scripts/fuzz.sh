#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time:
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
# Each target starts from the committed seeds in tests/fuzz/corpus/<name> and
# keeps what it finds in build-fuzz/corpus/<name>; an input that breaks a
# target is saved in build-fuzz/artifacts and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(profilefile numbers wordcommand codepage usermap readingorder
                                        mapedits tectable)

bash scripts/deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DORVALIS_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus"
    cp -n tests/fuzz/corpus/"$target"/* "$corpus"/
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
             -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-")
    [[ -f tests/fuzz/$target.dict ]] && options+=(-dict="tests/fuzz/$target.dict")
    echo "== fuzz_$target for ${seconds} s"
    if ! build-fuzz/tests/fuzz/fuzz_"$target" "${options[@]}" "$corpus" \
            > build-fuzz/fuzz_"$target".log 2>&1; then
        failed+=("$target")
        tail -n 60 build-fuzz/fuzz_"$target".log
    fi
    grep -E "^Done|stat::number_of_executed_units|cov:" build-fuzz/fuzz_"$target".log | tail -n 2
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz targets that failed: ${failed[*]} (inputs in build-fuzz/artifacts)" >&2
    exit 1
fi
