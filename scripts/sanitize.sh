#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, headless. Any report fails: the process that makes it exits
# non-zero, and since some tests let a child's exit status go, every report is
# also written to build-asan/sanitizer-reports, which must stay empty.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build-asan -DORVALIS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    >/dev/null
cmake --build build-asan -j"$(nproc)"

supp="$PWD/tests/sanitizers"
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"

# An abort (a failed assertion, qFatal) is a report too, with its stack.
# Allocation stacks come from the fast unwinder, which stops at the first frame
# of Qt's (none has frame pointers); the programs that hold UNO references use
# the slow one (tests/sanitizers/unostacks.cpp). Options given in the caller's
# ASAN_OPTIONS, LSAN_OPTIONS or UBSAN_OPTIONS come last and win, e.g.
#   ASAN_OPTIONS=fast_unwind_on_malloc=0 bash scripts/sanitize.sh -R tst_keyface
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:handle_abort=1\
:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1\
:log_exe_name=1:log_path=$reports/asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0\
${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# UndefinedBehaviorSanitizer stops at its first report (-fno-sanitize-recover),
# so no suppression can apply to it. Its reports go to standard error whatever
# log_path says; tests/sanitizers/ubsanreport.cpp files each one here as well.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ORVALIS_SANITIZER_REPORTS="$reports"

status=0
(cd build-asan && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?

shopt -s nullglob
found=("$reports"/*)
if [[ ${#found[@]} -gt 0 ]]; then
    for report in "${found[@]}"; do
        echo "=== $(basename "$report")"
        cat "$report"
    done
    echo "sanitizer reports: ${#found[@]} in $reports" >&2
    status=1
fi
exit "$status"
