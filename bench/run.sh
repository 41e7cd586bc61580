#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmarks under Xvfb: the start-up of the program against a bare
# one-label Qt window (15 rounds of both, fork to the window's map and to its
# first paint, the medians and their ratio; then 15 starts timed step by step
# inside the process, the median of each step), the frame (15 starts,
# median, and 500 key clicks) and the keyboard (300 key face size changes, 20
# at each extreme size from the settings, 500 right-to-left accent strokes),
# then the export (500 exports each against a word processor that answers,
# one that never answers and none), then the companion with LibreOffice
# Writer (how soon it owns its name, the first export while the office
# starts, 100 exports in a row, with the phrase poked as the program does
# and, for comparison, read from the clipboard as before the poke), then the
# load (10 000 exports against the test peer and 1 000 against the companion
# with LibreOffice Writer, with the memory of the processes) and the phrase of
# a megabyte (paste, export, typing right to left for two minutes at most),
# then the font maps (each family's map built 50 times, without and with
# a user map, and handed out again from the cache), then what the map
# helper costs a phrase's conversion (1000 of a phrase of 64 bytes, in the
# helper and in process, and the helper's start), and last orvalis
# --convert on 10 MB, left to right and right to left, with and without a
# user map (the median of 5 runs, in MB/s of input). Each run has a session
# bus of its own, so that no word processor of the user's answers.
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test bench
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DORVALIS_BENCH=ON >/dev/null
# The tests are configured for the export's word processor stand-in only.
cmake --build "$build" -j"$(nproc)" \
    --target bench_startup bench_frame bench_keyboard bench_export bench_companion bench_load bench_bigphrase \
    bench_fontmap bench_convert bench_maphelper maphelper \
    orvalis_test_peer word \
    >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
screen() { dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$@" 2>/dev/null; }
run() { screen "$build/bench/bench_frame" "$@"; }
screen "$build/bench/bench_startup" "$build/app/orvalis" "$build/bench/bench_bare_window" 15
for i in $(seq 15); do run steps; done | awk '
    function median(i,    n, r, j, t, a) {
        for (r = 1; r <= NR; ++r) { a[++n] = v[i, r]; for (j = n; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
        return a[int((n + 1) / 2)]
    }
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); if (NR == 1) names[++count] = kv[1]; v[i, NR] = kv[2] + 0 } }
    END {
        line = "startup steps, median ms over " NR " runs:"
        for (i = 1; i <= count; ++i) line = line " " names[i] "=" median(i)
        print line
    }'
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
# fonts-wine's symbol fonts through the font map tests' own fontconfig file.
FONTCONFIG_FILE="$PWD/$build/tests/meaning/fonts.conf" ORVALIS_BENCH_MAP=tests/fixtures/maps/context.map \
    "$build/bench/bench_fontmap" 50 "Standard Symbols PS" D050000L "Liberation Serif" \
    Wingdings "Orvalis Test Latin Names"
FONTCONFIG_FILE="$PWD/$build/tests/meaning/fonts.conf" \
    "$build/bench/bench_maphelper" tests/fixtures/maps/greek.map 1000
FONTCONFIG_FILE="$PWD/$build/tests/meaning/fonts.conf" \
    "$build/bench/bench_convert" "$build/app/orvalis" tests/fixtures/maps 5 10
