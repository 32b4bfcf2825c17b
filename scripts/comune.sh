# Shared by run.sh and test.sh: install what a fresh Debian machine lacks,
# then configure and build into build/.
set -euo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$RADICE/build"

PACCHETTI=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libgtest-dev
           libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2)
# The compiler of a new build folder where it is installed (configura below),
# and fuzz.sh's and scripts/controlla_clang.sh's own.
PACCHETTI_CLANG=(clang)
# clang, then the sanitizers' runtimes (and libFuzzer), which come in the
# package of the clang release installed (libclang-rt-<major>-dev): test.sh's
# sanitized twins are clang's where they are installed (CMakeLists.txt),
# fuzz.sh's entries need them.
installa_clang() {
    PACCHETTI+=("${PACCHETTI_CLANG[@]}")
    installa_mancanti
    PACCHETTI+=("libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev")
    installa_mancanti
}
# Parallel jobs of the builds and of ctest: MONDARO_LAVORI=3 ./test.sh on a shared machine.
LAVORI="${MONDARO_LAVORI:-$(nproc)}"
# Unless MONDARO_LAVORI says otherwise, a build runs two compiles more than
# the cores, as ninja does by default, and at least six: a compile also waits
# on the disk, and on cores that other work shares each running compile gets
# its own share of them (on two cores beside two other busy processes, four
# compiles get two thirds of the cores, six three quarters). Six of the
# largest compiles take about 5 GB together.
COMPILAZIONI="${MONDARO_LAVORI:-$((LAVORI + 2 > 6 ? LAVORI + 2 : 6))}"

# One query for all of them: one per package cost a second and a half of a
# start that nothing else runs beside.
installa_mancanti() {
    local mancanti=() p
    local -A installati=()
    # A package dpkg does not know is left out of the list (and makes it fail).
    while read -r p; do installati[$p]=1; done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACCHETTI[@]}" 2>/dev/null |
        awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
    for p in "${PACCHETTI[@]}"; do
        [ -n "${installati[$p]:-}" ] || mancanti+=("$p")
    done
    if ((${#mancanti[@]})); then
        echo "Installing: ${mancanti[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${mancanti[@]}"
    fi
}

# Whether the build folder compiles with clang: the compiler its cache names,
# or for a new folder whether clang is installed.
compila_clang() {
    if [ -f "$BUILD/CMakeCache.txt" ]; then
        grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$BUILD/CMakeCache.txt"
    else
        command -v clang++ >/dev/null
    fi
}

# Extra arguments go to cmake (test.sh: -DMONDARO_UNITA_SANITIZZATE=ON).
# A new build folder compiles with clang where it is installed (run.sh and
# test.sh install it): the same build took about a fifth less CPU than GCC's
# (docs/build-cost.md). A folder keeps the compiler it was made with; delete
# it to change.
configura() {
    if [ ! -f "$BUILD/CMakeCache.txt" ] && compila_clang; then
        CC=clang CXX=clang++ cmake -S "$RADICE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    else
        cmake -S "$RADICE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
}

# With target names, builds only those (run.sh: the program, the companion and
# the run-time tree); without, everything (tests, benchmarks, tools).
costruisci() {
    configura
    if (($#)); then
        cmake --build "$BUILD" -j "$COMPILAZIONI" --target "$@"
    else
        cmake --build "$BUILD" -j "$COMPILAZIONI"
    fi
}

# Configures a clang build of what fuzz.sh builds (the libraries, the program,
# the companion, the tools and the libFuzzer entries; no tests, no benchmarks)
# into the folder $1, with the further cmake arguments given. fuzz.sh and the
# clang check below both configure through here, so the check parses what
# fuzz.sh compiles.
configura_fuzz() {
    local b=$1
    shift
    CC=clang CXX=clang++ cmake -S "$RADICE" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMONDARO_FUZZ=ON -DMONDARO_TESTS=OFF -DMONDARO_BENCH=OFF "$@" >/dev/null
}

# Parses with clang every source that fuzz.sh compiles, in a folder of its own
# (default build-clang-sintassi/), so that a file GCC accepts and clang rejects
# fails here rather than in fuzz.sh: the same configure (configura_fuzz), and
# the objects of everything its build compiles (ninja's commands for `all`).
# Nothing is compiled to objects (MONDARO_SOLO_SINTASSI,
# scripts/solosintassi.sh): the cost is the precompiled header and one parse
# per unity source. The toolkit's generated meta-object sources are left out:
# they hold no code of ours that the unity sources do not parse.
controlla_sintassi_clang() {
    local b="${1:-$RADICE/build-clang-sintassi}"
    configura_fuzz "$b" -DMONDARO_SOLO_SINTASSI=ON
    local oggetti
    mapfile -t oggetti < <(ninja -C "$b" -t commands all | grep -o ' -o [^ ]*\.o ' | sed 's/^ -o //; s/ $//' |
        grep -v '_autogen/mocs_compilation' | sort -u)
    echo "Clang syntax check: ${#oggetti[@]} sources"
    # -k 0: every file clang rejects is named, not only the first.
    ninja -C "$b" -j "$COMPILAZIONI" -k 0 "${oggetti[@]}"
}
