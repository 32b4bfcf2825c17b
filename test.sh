#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test and checks that
# clang accepts every source too.
source "$(dirname "$0")/scripts/comune.sh"
PACCHETTI+=("${PACCHETTI_CLANG[@]}")
installa_mancanti
costruisci
esito=0
# The clang check parses while the tests run, since most tests only wait; its
# output is shown at the end, whole when clang rejects a source.
REGISTRO_CLANG="$BUILD/sintassi-clang.log"
# Each of the two runs in a process group of its own (set -m), so that when
# the script ends early (Ctrl-C, kill) it ends them too, the tests' processes
# included, rather than leaving them running.
trap 'kill -TERM -- ${clang:+"-$clang"} ${prove:+"-$prove"} 2>/dev/null || true' EXIT
set -m
COMPILAZIONI="$LAVORI" controlla_sintassi_clang >"$REGISTRO_CLANG" 2>&1 &
clang=$!
# Three tests a core: most only wait on the companion, the line or the clock,
# and one that computes counts two (its PROCESSORS, tests/CMakeLists.txt).
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen exec ctest -j "$((3 * LAVORI))" --output-on-failure --timeout 300) &
prove=$!
set +m
wait "$prove" || esito=1
if wait "$clang"; then
    head -n 1 "$REGISTRO_CLANG"
else
    cat "$REGISTRO_CLANG"
    echo "test.sh: clang rejects a source (above)" >&2
    esito=1
fi
exit $esito
