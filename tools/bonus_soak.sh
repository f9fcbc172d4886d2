#!/bin/sh
# An hour (or MINUTES) of simulated bonus match under AddressSanitizer and UndefinedBehaviorSanitizer
# with leak checks: builds the soak in build/asan and runs it. It fails on any sanitizer report, on a
# leak at exit, or when the resident memory at the end is more than 5 % above that at 10 minutes.
#
#   tools/bonus_soak.sh [MINUTES] [GORVOS]
set -eu
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build build/asan --target bonus_soak
# A small quarantine keeps ASan's own memory flat early, so the figures show the game's.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
    build/asan/bonus_soak "${1:-60}" "${2:-0}"
