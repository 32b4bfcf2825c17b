#!/bin/sh
# Compiler launcher of the clang check (MONDARO_SOLO_SINTASSI): each compile
# only parses and writes no object; a precompiled header is still written,
# since the parses read it.
case " $* " in
*" -emit-pch "*) exec "$@" ;;
esac
exec "$@" -fsyntax-only
