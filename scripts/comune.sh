# Shared by run.sh and test.sh: install what a fresh Debian machine lacks,
# then configure and build into build/.
set -euo pipefail
RADICE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$RADICE/build"

PACCHETTI=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libgtest-dev
           libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2)
# test.sh's and fuzz.sh's own: the build with clang.
PACCHETTI_CLANG=(clang)
# Parallel jobs of the builds and of ctest: MONDARO_LAVORI=3 ./test.sh on a shared machine.
LAVORI="${MONDARO_LAVORI:-$(nproc)}"
# Unless MONDARO_LAVORI says otherwise, a build runs two compiles more than
# the cores, as ninja does by default: a compile also waits on the disk, and
# on cores that other work shares each running compile gets its own share.
COMPILAZIONI="${MONDARO_LAVORI:-$((LAVORI + 2))}"

installa_mancanti() {
    local mancanti=()
    for p in "${PACCHETTI[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || mancanti+=("$p")
    done
    if ((${#mancanti[@]})); then
        echo "Installing: ${mancanti[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${mancanti[@]}"
    fi
}

# Extra arguments go to cmake (test.sh: -DMONDARO_UNITA_SANITIZZATE=ON).
configura() {
    cmake -S "$RADICE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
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

# Parses every source, test, benchmark, tool and fuzz entry with clang in a
# folder of its own (default build-clang-sintassi/), so that a file GCC accepts
# and clang rejects fails here rather than in fuzz.sh. Nothing is compiled to
# objects (MONDARO_SOLO_SINTASSI, scripts/solosintassi.sh): the cost is the
# precompiled headers and one parse per unity source. The toolkit's generated
# meta-object sources are left out: they hold no code of ours that the unity
# sources do not parse.
controlla_sintassi_clang() {
    local b="${1:-$RADICE/build-clang-sintassi}"
    CC=clang CXX=clang++ cmake -S "$RADICE" -B "$b" -G Ninja -DMONDARO_SOLO_SINTASSI=ON -DMONDARO_FUZZ=ON >/dev/null
    local oggetti
    mapfile -t oggetti < <(ninja -C "$b" -t targets all | grep -o '^[^:]*\.o' | grep -v '_autogen/mocs_compilation')
    echo "Clang syntax check: ${#oggetti[@]} sources"
    # -k 0: every file clang rejects is named, not only the first.
    ninja -C "$b" -j "$COMPILAZIONI" -k 0 "${oggetti[@]}"
}
