#!/usr/bin/env bash
# Runs the frame benchmark under Xvfb: 15 starts (median) and 500 key clicks.
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_frame >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
run() { xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/bench_frame" "$@"; }
for i in $(seq 15); do run startup; done | sort -n | awk '{a[NR]=$1} END {print "startup median " a[int((NR+1)/2)] " ms over " NR " runs"}'
run click 500
