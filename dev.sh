#!/usr/bin/env bash
# One entry point for people and CI.
#   ./dev.sh run    installs what is missing, builds, and starts the application
#   ./dev.sh test   installs what is missing, builds, and runs every test stage
#   ./dev.sh package  builds the Debian package (on macOS the bundle in a .dmg)
# Stages of `test`: format check under every installed clang-format, warnings-as-errors build
# with the whole suite, the whole suite under ASan+UBSan, the refresh-cycle tests under TSan,
# every fuzz target briefly on its corpus, qmllint on the views, a clang + libc++ build as on a
# Mac with a case-insensitive file-name check, the install tree through its validators, the
# Debian package installed, run and purged, and the real window driven through the
# accessibility bus (a11y), and where LANTHORN_MACOS_SDK names a macOS SDK every source compiled
# for arm64 macOS against it (apple). LANTHORN_STAGES="build asan" runs only the named stages.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

debian_packages=(
  cmake ninja-build pkg-config g++ clang clang-format clang-format-16 clang-format-19 libclang-rt-14-dev
  libc++-dev libc++abi-dev clang-19 file dpkg-dev
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev qt6-translations-l10n
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qttest libplist-dev libsqlite3-dev sqlite3 libicu-dev libbenchmark-dev hyperfine
  fonts-noto-cjk adwaita-icon-theme xvfb xauth dbus dbus-daemon dbus-x11 locales-all
  librsvg2-bin desktop-file-utils appstream man-db x11-utils debootstrap
  at-spi2-core python3-pyatspi systemd cron
  # A real notification server for the application to tell, on a display of the test's own.
  dunst
  # A desktop's own colour scheme (qt6ct's), which the window must start in and follow.
  qt6ct
  # promtool, the format's own checker, judges every metrics file the report writes.
  prometheus
)

say() { printf 'dev.sh: %s\n' "$*" >&2; }

install_deps() {
  if [ "$(uname)" = Darwin ]; then
    command -v brew >/dev/null || { say "Homebrew is needed: https://brew.sh"; exit 1; }
    local missing=()
    # Only the Qt modules the program uses, not the whole "qt" formula.
    for f in cmake ninja pkg-config qtbase qtdeclarative qtsvg qttranslations icu4c libplist \
      sqlite google-benchmark llvm librsvg; do
      brew list --versions "$f" >/dev/null 2>&1 || missing+=("$f")
    done
    [ ${#missing[@]} -eq 0 ] || brew install "${missing[@]}"
    export PATH="$(brew --prefix llvm)/bin:$PATH"
    export PKG_CONFIG_PATH="$(brew --prefix icu4c)/lib/pkgconfig:$(brew --prefix libplist)/lib/pkgconfig:${PKG_CONFIG_PATH:-}"
    # Homebrew's SQLite is keg-only and has the hard heap limit that Apple's lacks.
    export CMAKE_PREFIX_PATH="$(brew --prefix sqlite):$(brew --prefix):$(brew --prefix icu4c):${CMAKE_PREFIX_PATH:-}"
    return
  fi
  command -v dpkg-query >/dev/null || { say "needs Debian 12 (apt-get) or macOS (Homebrew)"; exit 1; }
  local missing=()
  for p in "${debian_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_build() { # preset [extra cmake args...]
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

stage() { printf '\n==== %s ====\n' "$1"; stage_start=$(date +%s); }
stage_end() { printf '==== %s took %ss ====\n' "$1" $(( $(date +%s) - stage_start )); }

# True when a failed build log shows nothing but executables whose link was refused for
# symbols of Qt or Google Benchmark (GNU ld's wording); lists those executables.
abi_refusals_only() { # log
  awk '
    /^FAILED: / { out = $2; if (!(out in linking)) bad = 1; else refused = refused " " out; next }
    /^\[[0-9]+\/[0-9]+\] Linking CXX executable / { linking[$NF] = 1; next }
    /undefined reference to `/ {
      if ($0 !~ /undefined reference to `(Q[A-Za-z0-9_]*::|benchmark::)/) bad = 1
      next
    }
    /^\/usr\/bin\/ld: / && !/: in function `/ && !/more undefined references to `(Q|benchmark::)/ { bad = 1 }
    /error/ && !/^clang(\+\+)?: error: linker command failed/ && !/^ninja: build stopped/ { bad = 1 }
    END {
      if (refused != "") print "dev.sh: not linked against the libstdc++ Qt:" refused
      exit bad
    }' "$1"
}

# One fuzz target on a copy of its corpus: its log and exit status land in OUT.
fuzz_one() { # bin seconds out
  local bin=$1 secs=$2 out=$3
  local name=${bin##*/fuzz_}
  local corpus=fuzz/corpus/$name
  local work
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  # A definition is at most 512 KiB, so its reader has no business near a gigabyte; a
  # binary list of shared references once expanded to that.
  local rss=2048
  [ "$name" = agent_definition ] && rss=512
  # Inputs as large as the files the reader takes: what only a large file does (a string
  # shared by every key, a crowded tag, a long folder list) is within reach.
  local len=()
  case $name in
    agent_definition | binary_plist | xml_plist | automation_toml) len=(-max_len=524288) ;;
    icon_name_cache) len=(-max_len=1048576) ;;
  esac
  local status=0
  "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb="$rss" ${len[@]+"${len[@]}"} \
    -print_final_stats=1 "$work" >"$out/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/$name.status"
  rm -rf "$work"
}
export -f fuzz_one

wanted() { [ -z "${LANTHORN_STAGES:-}" ] || [[ " $LANTHORN_STAGES " == *" $1 "* ]]; }

run_tests() {
  export QT_QPA_PLATFORM=offscreen
  local failed=0
  local failures=()

  if wanted format; then
    stage "format check"
    # No mapfile: macOS still ships bash 3.2.
    files=()
    while IFS= read -r f; do files+=("$f"); done < <(git ls-files '*.cpp' '*.h' '*.mm')
    # The tree stays the same under every clang-format its developers run: Debian 12's 14, 16
    # and 19, and on a Mac Homebrew's current one. Each installed version checks once.
    local formatter version versions=" "
    for formatter in clang-format clang-format-14 clang-format-16 clang-format-19; do
      command -v "$formatter" >/dev/null || continue
      version=$("$formatter" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
      [[ "$versions" == *" $version "* ]] && continue
      versions="$versions$version "
      echo "dev.sh: clang-format $version"
      if [ ${#files[@]} -gt 0 ]; then
        "$formatter" --dry-run -Werror "${files[@]}" || { failed=1; failures+=(format); }
      fi
    done
    if [ "$(uname)" != Darwin ]; then
      for version in 14 16 19; do
        [[ "$versions" == *" $version "* ]] || echo "dev.sh: clang-format $version not installed; not checked"
      done
    fi
    stage_end "format check"
  fi

  if wanted build; then
    stage "build with warnings as errors, whole suite"
    configure_build ci
    ctest --preset ci || { failed=1; failures+=(build); }
    stage_end "build"
  fi

  if wanted qmllint && [ -d src/ui/qml ]; then
    stage "qmllint"
    # The module's own lint target knows its import paths and generated type information.
    [ -d build/ci ] || cmake --preset ci >/dev/null
    cmake --build --preset ci --target all_qmllint || { failed=1; failures+=(qmllint); }
    stage_end "qmllint"
  fi

  if wanted a11y && [ "$(uname)" != Darwin ]; then
    stage "accessibility: the real window through AT-SPI"
    [ -d build/ci ] || cmake --preset ci >/dev/null
    cmake --build --preset ci -j "$jobs" --target lanthorn test_main_window
    tests/a11y/run.sh build/ci/src/ui/lanthorn build/ci/tests/ui/test_main_window || { failed=1; failures+=(a11y); }
    stage_end "a11y"
  fi

  if wanted asan; then
    stage "ASan + UBSan, whole suite"
    configure_build asan
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset asan || { failed=1; failures+=(asan); }
    stage_end "asan"
  fi

  if wanted tsan; then
    stage "TSan, model and refresh cycle"
    # The alert tests start their stand-in notification service from a process that already
    # has threads; the tool would end that child at its first thread, before it runs.
    # On Linux with GCC's runtime: clang 14's fails its own check when a test with threads
    # starts a child (tsan_rtl.cpp:234), and a fresh machine's c++ may be clang.
    if [ "$(uname)" = Darwin ]; then
      configure_build tsan
    else
      configure_build tsan -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
    fi
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/tests/sanitizers/tsan.supp" ctest --preset tsan -L 'refresh|threads' || { failed=1; failures+=(tsan); }
    stage_end "tsan"
  fi

  if wanted fuzz && compgen -G "fuzz/*.cmake" >/dev/null; then
    stage "fuzz targets on their corpora"
    configure_build fuzz
    local secs=${LANTHORN_FUZZ_SECONDS:-20}
    # Each target runs for a fixed time on one core, so they run side by side, a few at a time
    # (each may take up to 2 GiB before libFuzzer stops it).
    local par=$jobs
    [ "$par" -gt 6 ] && par=6
    local out
    out=$(mktemp -d)
    local bins=()
    for bin in build/fuzz/fuzz/fuzz_*; do
      [ -f "$bin" ] && [ -x "$bin" ] && bins+=("$bin")
    done
    echo "${#bins[@]} targets, ${secs}s each, $par at a time"
    [ ${#bins[@]} -eq 0 ] || printf '%s\n' "${bins[@]}" |
      xargs -P "$par" -I{} bash -c 'fuzz_one "$1" "$2" "$3"' _ {} "$secs" "$out"
    for bin in ${bins[@]+"${bins[@]}"}; do
      local name=${bin##*/fuzz_}
      if [ "$(cat "$out/$name.status" 2>/dev/null)" != 0 ]; then
        echo "fuzz_$name failed:"
        tail -n 40 "$out/$name.log"
        failed=1
        failures+=("fuzz_$name")
      fi
      printf 'fuzz_%s: ' "$name"
      grep -E 'stat::number_of_executed_units' "$out/$name.log" || echo
    done
    rm -rf "$out"
    stage_end "fuzz"
  fi

  if wanted portable; then
    stage "clang and libc++ as on a Mac, case-distinct outputs"
    cmake --preset portable >/dev/null
    local log
    log=$(mktemp)
    if ! cmake --build --preset portable -j "$jobs" -- -k 0 >"$log" 2>&1; then
      # Debian's Qt and Google Benchmark are built for libstdc++: a link refused only for
      # their std-typed symbols is expected here (not on a Mac); anything else is a failure.
      if [ "$(uname)" = Darwin ] || ! abi_refusals_only "$log"; then
        grep -E -B2 -A12 '^FAILED: ' "$log" | head -n 80
        failed=1
        failures+=(portable)
      fi
    fi
    rm -f "$log"
    # Every folder and file the build would write (linked or not) and every one on disk.
    local clashes
    clashes=$({
      ninja -C build/portable -t targets all | cut -d: -f1 |
        awk -F/ '{ p = $1; print "build/portable/" p; for (i = 2; i <= NF; i++) { p = p "/" $i; print "build/portable/" p } }'
      find build -maxdepth 4
    } | sort -u | sort -f | uniq -di)
    if [ -n "$clashes" ]; then
      echo "dev.sh: build outputs that differ only by case (one file on a Mac):"
      echo "$clashes"
      failed=1
      failures+=(portable)
    fi
    stage_end "portable"
  fi

  if wanted apple; then
    stage "every source compiled for arm64 macOS against a macOS SDK, syntax only"
    if [ "$(uname)" = Darwin ]; then
      echo "dev.sh: apple skipped: on a Mac the build stage compiles for it"
    elif [ -z "${LANTHORN_MACOS_SDK:-}" ]; then
      echo "dev.sh: apple skipped: LANTHORN_MACOS_SDK names no macOS SDK folder (README, \"The Apple check\")"
    else
      apple_check || { failed=1; failures+=(apple); }
    fi
    stage_end "apple"
  fi

  if wanted install && [ "$(uname)" != Darwin ]; then
    stage "install tree through the validators"
    configure_build ci
    dist/check_install.sh build/ci || { failed=1; failures+=(install); }
    stage_end "install"
  fi

  if wanted package; then
    stage "the package installed, run and purged (on macOS: the .dmg built, its Info.plist linted)"
    local pkg
    if ! pkg=$(build_package); then
      failed=1
      failures+=(package)
    elif [ "$(uname)" = Darwin ]; then
      plutil -lint build/package/src/ui/Lanthorn.app/Contents/Info.plist || { failed=1; failures+=(package); }
    else
      # In a fresh Debian 12 root where this machine allows one, else on this machine.
      local status=0
      dist/check_package_fresh.sh "$pkg" build/package/debian || status=$?
      if [ $status -eq 3 ]; then
        say "checking the package on this machine instead"
        status=0
        dist/check_package.sh "$pkg" || status=$?
      fi
      [ $status -eq 0 ] || { failed=1; failures+=(package); }
    fi
    stage_end "package"
  fi

  if [ $failed -ne 0 ]; then
    echo "dev.sh: failed stages: ${failures[*]}"
    exit 1
  fi
  echo "dev.sh: every test stage passed"
}

# Configures for arm64 macOS against the SDK in LANTHORN_MACOS_SDK and compiles every source
# of every target for syntax only with the project's flags and -Werror. Debian's headers stand
# in for what Homebrew installs on a Mac (Qt 6.4, ICU, libplist, Google Benchmark); SQLite's
# header is the SDK's own.
apple_check() {
  local sdk=$LANTHORN_MACOS_SDK
  if [ ! -f "$sdk/usr/include/TargetConditionals.h" ] ||
    [ ! -d "$sdk/System/Library/Frameworks/AppKit.framework" ]; then
    say "LANTHORN_MACOS_SDK=$sdk is not a macOS SDK folder (usr/include, System/Library/Frameworks)"
    return 1
  fi
  local prefix=$root/build/apple-prefix h l multiarch
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  for h in unicode plist benchmark; do ln -s "/usr/include/$h" "$prefix/include/$h"; done
  # Libraries are found, never linked: empty stand-ins are enough.
  for l in icuuc icui18n icudata plist-2.0 sqlite3; do : >"$prefix/lib/lib$l.tbd"; done
  printf '%s\n' "prefix=$prefix" 'Name: libplist' 'Description: stand-in' \
    "Version: $(pkg-config --modversion libplist-2.0)" 'Libs: -L${prefix}/lib -lplist-2.0' \
    'Cflags: -I${prefix}/include' >"$prefix/lib/pkgconfig/libplist-2.0.pc"
  local launcher=$root/cmake/macos-check/syntax_only.sh
  export LANTHORN_MACOS_PREFIX=$prefix PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
  # Configure checks need real objects; the launchers only come in once they are done. The
  # fuzz targets need a sanitizer: both come in so that no target's sources are left out.
  cmake -S . -B build/apple -G Ninja --toolchain cmake/macos-check/toolchain.cmake \
    -DCMAKE_BUILD_TYPE=Debug -DLANTHORN_WERROR=ON -DLANTHORN_BENCH=ON -DLANTHORN_FUZZ=ON \
    -DLANTHORN_SANITIZE="address;undefined" \
    -DCMAKE_PREFIX_PATH="/usr/lib/$multiarch/cmake" >/dev/null || return 1
  cmake -B build/apple \
    -DCMAKE_C_COMPILER_LAUNCHER="$launcher;compile" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher;compile" \
    -DCMAKE_OBJCXX_COMPILER_LAUNCHER="$launcher;compile" -DCMAKE_C_LINKER_LAUNCHER="$launcher;link" \
    -DCMAKE_CXX_LINKER_LAUNCHER="$launcher;link" -DCMAKE_OBJCXX_LINKER_LAUNCHER="$launcher;link" \
    >/dev/null || return 1
  local sources
  sources=$(ninja -C build/apple -t targets all | grep -cE '\.(cpp|mm)\.o:') || true
  echo "dev.sh: $sources sources for arm64-apple-macos13.3 with $("${LANTHORN_MACOS_CLANG:-clang-19}" --version | head -n 1)"
  cmake --build build/apple -j "$jobs" -- -k 0
}

run_app() {
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$jobs" --target lanthorn
  if [ "$(uname)" = Darwin ]; then
    exec ./build/dev/src/ui/Lanthorn.app/Contents/MacOS/Lanthorn "$@"
  fi
  exec ./build/dev/src/ui/lanthorn "$@"
}

# Builds the installable form and prints its path: a .deb from CPack, or on macOS the
# bundle made self-contained by macdeployqt, in a .dmg.
# Called as $(build_package), where errexit does not reach: every step checks itself.
build_package() {
  configure_build package >&2 || return 1
  local out=build/package/packages version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
  rm -rf "$out"
  mkdir -p "$out"
  if [ "$(uname)" = Darwin ]; then
    local app=build/package/src/ui/Lanthorn.app
    cp build/package/tools/lanthorn-scan "$app/Contents/MacOS/" || return 1
    rm -f build/package/src/ui/Lanthorn.dmg
    macdeployqt "$app" -qmldir="$root/src/ui/qml" -executable="$app/Contents/MacOS/lanthorn-scan" \
      -dmg >&2 || return 1
    mv build/package/src/ui/Lanthorn.dmg "$out/Lanthorn-$version.dmg" || return 1
    echo "$out/Lanthorn-$version.dmg"
    return
  fi
  (cd build/package && cpack --config CPackConfig.cmake -G DEB >&2) || return 1
  local deb
  deb=$out/lanthorn_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || { say "cpack made no $deb"; return 1; }
  echo "$deb"
}

case "${1:-}" in
  run) shift; install_deps; run_app "$@" ;;
  test) shift; install_deps; run_tests ;;
  package) shift; install_deps; build_package ;;
  *) echo "usage: ./dev.sh run | ./dev.sh test | ./dev.sh package" >&2; exit 2 ;;
esac
