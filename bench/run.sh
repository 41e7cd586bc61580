#!/usr/bin/env bash
# Runs the benchmarks under Xvfb: the frame (15 starts, median, and 500 key
# clicks) and the keyboard (300 key face size changes, 20 at each extreme size
# from the settings, 500 right-to-left accent strokes), then the export (500
# exports each against a word processor that answers, one that never answers
# and none), then the companion with LibreOffice Writer (how soon it owns its
# name, the first export while the office starts, 100 exports in a row, with
# the phrase poked as the program does and, for comparison, read from the
# clipboard as before the poke), then
# the load (10 000 exports against the test peer and 1 000 against the
# companion with LibreOffice Writer, with the memory of the processes) and the
# phrase of a megabyte (paste, export, typing right to left for two minutes at
# most). Each run has a session bus of its own, so that no word processor
# of the user's answers.
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DORVALIS_BENCH=ON >/dev/null
# The tests are configured for the export's word processor stand-in only.
cmake --build "$build" -j"$(nproc)" \
    --target bench_frame bench_keyboard bench_export bench_companion bench_load bench_bigphrase \
    orvalis_test_peer word \
    >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
screen() { dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$@" 2>/dev/null; }
run() { screen "$build/bench/bench_frame" "$@"; }
for i in $(seq 15); do run startup; done | sort -n | awk '{a[NR]=$1} END {print "startup median " a[int((NR+1)/2)] " ms over " NR " runs"}'
run click 500
keyboard() { screen "$build/bench/bench_keyboard" "$@"; }
keyboard resize 300
for font in "Liberation Serif" "Standard Symbols PS"; do
    for size in 200 32767; do keyboard extreme "$font" "$size" 20; done
done
keyboard accent 500
for case in answering hanging none; do screen "$build/bench/bench_export" "$case" 500; done
# The benchmarks that start Writer pin its plain X11 plugin themselves.
screen "$build/bench/bench_companion" "$build/libexec/orvalis/word" 100 poke
screen "$build/bench/bench_companion" "$build/libexec/orvalis/word" 100 clipboard
screen "$build/bench/bench_load" peer 10000
screen "$build/bench/bench_load" companion "$build/libexec/orvalis/word" 1000
screen "$build/bench/bench_bigphrase" 1048576 120
