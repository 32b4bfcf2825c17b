#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the unit
# tests of the folders marked SANITIZZATA against the libraries built with
# AddressSanitizer and UndefinedBehaviorSanitizer). Fails when any fails.
#
# On eight cores or more, where the machine is ours, everything builds first
# and then every test starts at once. Elsewhere the long tests start as soon
# as they are built and the rest builds beside them (see docs/testing.md):
#   1. the long tests' executables and what they need: libraries, program,
#      companion (target prove_lunghe);
#   2. the long tests (ctest label `lunghe`) start; beside them the unit
#      executables and the sanitized twins build (prove_unita,
#      prove_sanitizzatori);
#   3. every other test starts (labels `unita`, `sanitizzatori`, the build's
#      own checks); beside them the rest builds (benchmarks, tools).
# On four to seven cores of a machine that is ours, the builds beside the
# tests run at the lowest priority (below).
# Each run writes its output to a log of its own (build/registri-test/),
# printed at the end; a failure names the case, its part and seed.
source "$(dirname "$0")/scripts/comune.sh"
installa_clang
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
# The long tests' parts all start at once on four cores or more, unless other
# work keeps the machine busy (below): they take about as long each, so a
# second round would add a part's whole time. On fewer, where they share the
# cores with the build of the rest, two and a half times as many as the
# others: on two cores beside two CPU-bound processes, 25 at once ended in
# 318 s where 15 took 394 s and 40 took 340 s (docs/measurements.md).
TEST_INSIEME=$((3 * LAVORI > 10 ? 3 * LAVORI : 10))
if ((LAVORI >= 4)); then LUNGHE_INSIEME=1000; else LUNGHE_INSIEME=$((TEST_INSIEME * 5 / 2)); fi
# Cores of the whole machine kept busy over half a second, from /proc/stat.
cpu_occupate() {
    local _ u n s i w q sq st t1 i1
    read -r _ u n s i w q sq st _ </proc/stat
    t1=$((u + n + s + i + w + q + sq + st))
    i1=$((i + w))
    sleep 0.5
    read -r _ u n s i w q sq st _ </proc/stat
    t1=$((u + n + s + i + w + q + sq + st - t1))
    i1=$((i + w - i1))
    echo $(((t1 - i1) * $(getconf _NPROCESSORS_ONLN) / (t1 > 0 ? t1 : 1)))
}
prove() {
    local insieme=$1
    shift
    cd "$BUILD" && QT_QPA_PLATFORM=offscreen exec ctest -j "$insieme" --output-on-failure "$@"
}
# The long tests' run. Where all their parts start at once, the parts of each
# executable take its cases from a queue they share, the longest first, rather
# than each the cases dealt to it by earlier times (tests/support/main.cpp,
# MONDARO_CODA): a case's time moves by half from one run to the next, and the
# end-to-end parts, so dealt, ended up to 45 s apart; from the queue, 3 to 8 s
# apart, the long tests 8 to 14 s sooner (docs/testing.md).
# Where they start a few at a time, the first would take every case of their
# executable before the next started, and the long waits of the others would
# come last, alone.
avvia_lunghe() {
    if ((LUNGHE_INSIEME >= 1000)); then
        MONDARO_CODA="$REGISTRI/coda" prove "$LUNGHE_INSIEME" -L lunghe
    else
        prove "$LUNGHE_INSIEME" -L lunghe
    fi
}

# The libraries' precompiled header saves CPU everywhere with clang; with GCC
# on a few cores, but it costs more than it saves on eight or more
# (docs/build-cost.md).
if ((LAVORI >= 8)) && ! compila_clang; then INTESTAZIONE=OFF; else INTESTAZIONE=ON; fi
configura -DMONDARO_UNITA_SANITIZZATE=ON -DMONDARO_INTESTAZIONE_LIBRERIE=$INTESTAZIONE
rm -rf "$REGISTRI"
mkdir -p "$REGISTRI"
# Each case a test process ran again after stalls of the machine, a line each.
export MONDARO_CASI_RIPETUTI="$REGISTRI/casi-ripetuti.txt"
# Whether other work keeps half our cores busy, before anything of ours runs.
occupati=0
((LAVORI >= 4)) && occupati=$(cpu_occupate)
if ((LAVORI >= 8 && 2 * occupati < LAVORI)); then
    # The whole build takes about a minute of eight idle cores, and fills
    # them: what the first step below leaves idle as it waits on its longest
    # compiles and links, the rest of the build takes. Beside the long tests
    # it took them twice as long, their CPU with them (their timers and polls
    # run for as long as they wait), and ended after them: building first
    # and then running every test at once ends sooner (docs/build-cost.md).
    fase "1. building everything"
    cmake --build "$BUILD" -j "$COMPILAZIONI" --target all prove_sanitizzatori
    fase "2. every test started"
    sfondo lunghe avvia_lunghe
    sfondo altre prove "$TEST_INSIEME" -LE lunghe
else
    fase "1. building the long tests and what they need"
    # With them the sanitized libraries' precompiled header, the head of the
    # twins' chain: it needs nothing built, so it runs while the first step
    # waits for its own precompiled headers, where beside the long tests it
    # would run many times slower.
    cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_lunghe intestazione_gemelle
    # All at once only where the machine is ours: where other work keeps half
    # our cores busy as they start (our own build has ended), some sixty more
    # processes would leave each of them too little of the CPU, and the waits
    # they measure would run out on its stalls; they then start as many at once
    # as the other tests.
    # The builds beside the tests run at the lowest priority where the machine is
    # ours: the tests' processes mostly wait on one another (the program, the
    # companion, the simulated ECU), and each wait behind a compile at the same
    # priority lengthens them, and with them the CPU their timers and polls take.
    # The long parts alone all but fill eight cores; beside this step's build
    # at the lowest priority they ended an eighth to a quarter sooner, and the
    # build no later (docs/build-cost.md). Where other work is busy, or on fewer
    # cores, the builds keep their priority: at the lowest, CPU-bound work
    # beside them would hold them back for as long as it ran.
    a_lato=()
    if ((LAVORI >= 4)); then
        occupati=$(cpu_occupate)
        if ((2 * occupati >= LAVORI)); then
            LUNGHE_INSIEME=$TEST_INSIEME
            echo "test.sh: other work keeps $occupati cores busy: the long tests start $LUNGHE_INSIEME at a time"
        else
            a_lato=(nice -n 19)
        fi
    fi
    fase "2. long tests started; building the unit executables and their sanitized twins"
    sfondo lunghe avvia_lunghe
    "${a_lato[@]}" cmake --build "$BUILD" -j "$COMPILAZIONI" --target prove_unita prove_sanitizzatori
    fase "3. unit tests and their sanitized twins started; building the rest"
    sfondo altre prove "$TEST_INSIEME" -LE lunghe
    "${a_lato[@]}" cmake --build "$BUILD" -j "$COMPILAZIONI"
fi
fase "build ended"

esito=0
for nome in altre lunghe; do
    if wait "${pid[$nome]}"; then stato[$nome]=0; else stato[$nome]=1; esito=1; fi
    fase "$nome ended"
done
# The tests' logs whole (ctest's own lines, and the output of each test that
# failed).
for nome in altre lunghe; do
    echo "==== tests: $nome"
    cat "$REGISTRI/$nome.log"
done
if [ -s "$MONDARO_CASI_RIPETUTI" ]; then
    echo "test.sh: cases run again after stalls of the machine they did not plan:"
    sed 's/^/  /' "$MONDARO_CASI_RIPETUTI"
fi
for nome in altre lunghe; do
    [ "${stato[$nome]}" = 0 ] || echo "test.sh: $nome FAILED (above; log $REGISTRI/$nome.log)" >&2
done
fase "end"
exit $esito
