#!/bin/sh
# Compiler and linker launcher for the macOS syntax check: a compile runs with -fsyntax-only,
# a link runs nothing; both leave an empty file where the build expects its output.
# A source that needs a framework the SDK folder lacks (a partial SDK view) is named as not
# checked instead of failing; with Xcode's own SDK every source is checked.
mode=$1
shift
out=
src=
sdk=
prev=
for a in "$@"; do
  case $prev in
    -o) out=$a ;;
    -c) src=$a ;;
    -isysroot) sdk=$a ;;
  esac
  prev=$a
done
if [ "$mode" = compile ]; then
  log=$(mktemp) || exit 1
  if ! "$@" -fsyntax-only 2>"$log"; then
    framework=$(sed -n "s/.*fatal error: '\([A-Za-z0-9_]*\)\/[^']*' file not found.*/\1/p" "$log" | head -n 1)
    if [ -n "$framework" ] && [ -n "$sdk" ] && [ ! -d "$sdk/System/Library/Frameworks/$framework.framework" ] &&
      [ -z "$(sed -n '/ error: /p' "$log" | grep -v "fatal error: '$framework/")" ]; then
      echo "dev.sh: not checked: ${src##*/} needs $framework.framework, which $sdk lacks"
    else
      cat "$log" >&2
      rm -f "$log"
      exit 1
    fi
  else
    cat "$log" >&2
  fi
  rm -f "$log"
fi
[ -z "$out" ] || : >"$out"
