#!/usr/bin/env bash
# Builds the tree under a sanitizer in a folder of its own and runs the tests there; for
# developers to run on what they changed (CI runs only the plain build).
#
#   scripts/test-sanitized.sh [address|thread] [ctest arguments...]
#
# address (the default): AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, in
# build-asan/. thread: ThreadSanitizer, in build-tsan/. Leaks inside fontconfig and the GL
# driver are suppressed (scripts/lsan-suppressions.txt), and so are the reports that the
# uninstrumented libraries' own hand-overs cause (scripts/tsan-suppressions.txt: fontconfig,
# HarfBuzz, Cairo, the GL driver, LLVM and libdbus by library, GLib and GObject by the functions
# that race, since they call our code). A line there drops every report with a frame it matches,
# ours included; the file says per line what of ours it could hide. Every other report fails its
# test. tavok-ui's GlibLoopRace test checks that a race in a callback GLib's main loop runs is
# still reported under these options.
# VELMORIN_JOBS limits the build's parallel jobs. Example:
#   scripts/test-sanitized.sh thread -L velmorin_sim
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=address
case "${1:-}" in
  address|thread) mode=$1; shift ;;
esac
case $mode in
  address) build=$root/build-asan ;;
  thread) build=$root/build-tsan ;;
esac

VELMORIN_BUILD_DIR=$build "$root/scripts/setup.sh"
VELMORIN_BUILD_DIR=$build "$root/scripts/build.sh" -DVELMORIN_SANITIZE="$mode" -DVELMORIN_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# intercept_tls_get_addr=0: LeakSanitizer's own record of each thread's dynamic TLS blocks
# (those of libraries loaded at run time, such as libLLVM under the GL driver) crashes it at
# exit ("Tracer caught signal 11"). GCC 12's runtime takes a block that starts 16 bytes into a
# page for one laid out as glibc 2.19 did and reads its bounds from the 16 bytes before it;
# glibc 2.36 keeps no header there, so it reads the allocator's own chunk header and scans from
# a wild address. Every other block gets no bounds, so the record never adds to the scan: the
# blocks are still found as the dynamic loader's allocations, which the check keeps as roots,
# and static TLS is scanned as before. Whether a block starts there (for 32-byte ones, one in
# 128) hangs on every allocation before it, so the option holds for every test.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0}
# GLib 2.74's slice allocator moves a freed block to another thread through its own futex-based
# locks, which neither sanitizer sees: a Pango line the UI thread lays out in a block the
# accessibility bridge's thread used before reads as a race. With always-malloc every slice is
# a plain malloc, which they track.
export G_SLICE=always-malloc
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}

source "$root/scripts/test-display.sh"
# Sanitized code runs several times slower: a longer timeout, and fewer tests at once.
ctest --test-dir "$build" --output-on-failure -j "$(( ($(nproc) + 1) / 2 ))" --timeout 1800 "$@"
