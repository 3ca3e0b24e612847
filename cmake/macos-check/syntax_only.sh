#!/bin/sh
# Compiler and linker launcher for the macOS syntax check: a compile runs with -fsyntax-only,
# a link runs nothing; both leave an empty file where the build expects its output.
mode=$1
shift
out=
prev=
for a in "$@"; do
  [ "$prev" = -o ] && out=$a
  prev=$a
done
if [ "$mode" = compile ]; then
  "$@" -fsyntax-only || exit
fi
[ -z "$out" ] || : >"$out"
