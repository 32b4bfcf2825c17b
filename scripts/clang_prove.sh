#!/bin/sh
# The test sources' compiler launcher where the build's compiler is GCC
# (tests/CMakeLists.txt): runs clang++ in its place, which compiles them in
# about a third of GCC's time. The first argument is the clang++ to run; the
# second, the build's compiler, is dropped, and so are GCC's own warning
# switches, which clang does not know.
# A precompiled header being made is removed first (clang would otherwise
# read the old one, which `-include` finds beside its header) and made with
# its templates instantiated once, as CMake makes clang's own: a third off
# each test source that reads it.
clang=$1
shift 2
uscita=""
precedente=""
for a; do
    shift
    case $a in
        -Wno-maybe-uninitialized | -Wno-subobject-linkage) ;;
        *) set -- "$@" "$a" ;;
    esac
    [ "$precedente" = "-o" ] && uscita=$a
    precedente=$a
done
case $uscita in
    *.gch)
        rm -f "$uscita"
        set -- "$@" -Xclang -fpch-instantiate-templates
        ;;
esac
exec "$clang" "$@"
