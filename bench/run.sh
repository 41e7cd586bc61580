#!/usr/bin/env bash
# Runs the benchmarks under Xvfb: the frame (15 starts, median, and 500 key
# clicks) and the keyboard (300 key face size changes, 20 at each extreme size
# from the settings, 500 right-to-left accent strokes).
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_frame bench_keyboard >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
run() { xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/bench_frame" "$@"; }
for i in $(seq 15); do run startup; done | sort -n | awk '{a[NR]=$1} END {print "startup median " a[int((NR+1)/2)] " ms over " NR " runs"}'
run click 500
keyboard() { xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/bench_keyboard" "$@"; }
keyboard resize 300
for font in "Liberation Serif" "Standard Symbols PS"; do
    for size in 200 32767; do keyboard extreme "$font" "$size" 20; done
done
keyboard accent 500
