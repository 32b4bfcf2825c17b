#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test (the unit
# tests against the libraries built with AddressSanitizer and
# UndefinedBehaviorSanitizer) and checks that clang accepts every source too.
# Fails when any of them fails.
#
# Most of the long tests' time is spent waiting on the companion, the line or
# the clock, so they start as soon as they are built and the rest builds
# beside them (see "Build cost" in the README):
#   1. what the long tests need: libraries, program, companion, the long
#      tests' executables (target prove_lunghe);
#   2. the long tests (ctest label `lunghe`) and the clang check start;
#      beside them the unit executables and their twins against the
#      sanitized libraries (prove_unita, prove_sanitizzatori), then the rest
#      (benchmarks, tools);
#   3. every other test (labels `unita`, `sanitizzatori`, the build's own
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
TEST_INSIEME=$((3 * LAVORI > 10 ? 3 * LAVORI : 10))
prove() { cd "$BUILD" && QT_QPA_PLATFORM=offscreen exec ctest -j "$TEST_INSIEME" --output-on-failure --timeout 300 "$@"; }
# One clang parse per core beside the tests, which mostly wait.
clang_una_per_core() { COMPILAZIONI="$LAVORI" controlla_sintassi_clang; }

configura -DMONDARO_UNITA_SANITIZZATE=ON
rm -rf "$REGISTRI"
mkdir -p "$REGISTRI"
fase "1. building what the long tests need"
cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_lunghe
fase "2. long tests and clang check started; building the unit executables, their sanitized twins and the rest"
sfondo lunghe prove -L lunghe
sfondo clang clang_una_per_core
cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_unita prove_sanitizzatori
cmake --build "$BUILD" -j "$COMPILAZIONI"
fase "3. unit tests and their sanitized twins started"
sfondo altre prove -LE lunghe

esito=0
for nome in altre clang lunghe; do
    if wait "${pid[$nome]}"; then stato[$nome]=0; else stato[$nome]=1; esito=1; fi
    fase "$nome ended"
done
# The tests' logs whole (ctest's own lines, and the output of each test that
# failed); the clang check's only when it rejects a source.
echo "==== clang check"
if [ "${stato[clang]}" = 0 ]; then head -n 1 "$REGISTRI/clang.log"; else cat "$REGISTRI/clang.log"; fi
for nome in altre lunghe; do
    echo "==== tests: $nome"
    cat "$REGISTRI/$nome.log"
done
for nome in clang altre lunghe; do
    [ "${stato[$nome]}" = 0 ] || echo "test.sh: $nome FAILED (above; log $REGISTRI/$nome.log)" >&2
done
fase "end"
exit $esito
