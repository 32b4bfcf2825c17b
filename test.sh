#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the unit
# tests of the folders marked SANITIZZATA against the libraries built with
# AddressSanitizer and UndefinedBehaviorSanitizer). Fails when any fails.
#
# Most of the long tests' time is spent waiting on the companion, the line or
# the clock, so they start as soon as they are built and the rest builds
# beside them (see docs/testing.md):
#   1. the end-to-end tests' executable and what it needs: libraries,
#      program, companion (target test_e2e);
#   2. the end-to-end tests start; beside them the other long tests'
#      executables build (target prove_lunghe);
#   3. the other long tests (ctest label `lunghe`) start; beside them the
#      unit executables and the sanitized twins (prove_unita,
#      prove_sanitizzatori), then the rest (benchmarks, tools);
#   4. every other test (labels `unita`, `sanitizzatori`, the build's own
#      checks), still beside the long tests.
# Each run writes its output to a log of its own (build/registri-test/),
# printed at the end; a failure names the case, its shard and seed.
source "$(dirname "$0")/scripts/comune.sh"
PACCHETTI+=("${PACCHETTI_CLANG[@]}")
installa_mancanti
REGISTRI="$BUILD/registri-test"
inizio=$SECONDS
fase() { echo "test.sh: $* ($((SECONDS - inizio)) s)"; }

# Every run in a process group of its own (set -m): when the script ends early
# (Ctrl-C, kill) it ends them too, the tests' processes included.
gruppi=()
# A group already ended is no failure: under set -e a failed kill in the trap
# would be the script's exit status.
trap 'for g in "${gruppi[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done' EXIT
declare -A pid stato
# `sfondo NAME COMMAND...`: COMMAND in the background, its output in NAME's log.
sfondo() {
    local nome=$1
    shift
    set -m
    "$@" >"$REGISTRI/$nome.log" 2>&1 &
    pid[$nome]=$!
    gruppi+=($!)
    set +m
}
# Three tests a core, and at least ten: most only wait on the companion, the
# line or the clock (the long tests compute for about a ninth of their time),
# and one that computes counts two (its PROCESSORS, tests/CMakeLists.txt).
# The long tests other than the end-to-end ones start while those run: half
# as many at a time on fewer than four cores, where they share them with the
# end-to-end tests and the build of the rest; as many with more, so that all
# start at once instead of in two rounds.
TEST_INSIEME=$((3 * LAVORI > 10 ? 3 * LAVORI : 10))
LUNGHE_INSIEME=$((LAVORI >= 4 ? TEST_INSIEME : TEST_INSIEME / 2))
prove() {
    local insieme=$1
    shift
    cd "$BUILD" && QT_QPA_PLATFORM=offscreen exec ctest -j "$insieme" --output-on-failure "$@"
}

configura -DMONDARO_UNITA_SANITIZZATE=ON
rm -rf "$REGISTRI"
mkdir -p "$REGISTRI"
# The end-to-end tests are about two thirds of the long tests' time: they
# start first, while the other long tests' executables still build.
fase "1. building the end-to-end tests and what they need"
cmake --build "$BUILD" -j "$COMPILAZIONI" --target test_e2e
fase "2. end-to-end tests started; building the other long tests"
sfondo e2e prove "$TEST_INSIEME" -L lunghe -R '^test_e2e[.]'
cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_lunghe
fase "3. the other long tests started; building the unit executables, their sanitized twins and the rest"
sfondo lunghe prove "$LUNGHE_INSIEME" -L lunghe -E '^test_e2e[.]'
cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_unita prove_sanitizzatori
cmake --build "$BUILD" -j "$COMPILAZIONI"
fase "4. unit tests and their sanitized twins started"
sfondo altre prove "$TEST_INSIEME" -LE lunghe

esito=0
for nome in altre lunghe e2e; do
    if wait "${pid[$nome]}"; then stato[$nome]=0; else stato[$nome]=1; esito=1; fi
    fase "$nome ended"
done
# The tests' logs whole (ctest's own lines, and the output of each test that
# failed).
for nome in altre lunghe e2e; do
    echo "==== tests: $nome"
    cat "$REGISTRI/$nome.log"
done
for nome in altre lunghe e2e; do
    [ "${stato[$nome]}" = 0 ] || echo "test.sh: $nome FAILED (above; log $REGISTRI/$nome.log)" >&2
done
fase "end"
exit $esito
