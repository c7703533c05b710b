#!/usr/bin/env bash
# The examples as a jury builds them: the build installed into a temporary
# prefix, then examples/circle (a check written on testlib) built out of tree
# with find_package and again with pkg-config, and examples/sum's jury
# directory linked to the installed shunt-compare; each task graded in two
# contestant directories, the result files compared byte for byte.
#
# Usage: installed_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null

# Built with CMake's find_package.
cmake -S "$source/examples/circle" -B "$work/circle" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/circle" >/dev/null
cmake -S "$source/examples/sum" -B "$work/sum" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/sum" >/dev/null
[ -L "$work/sum/jury/SUM" ] || fail "examples/sum left no jury/SUM link"

# And with pkg-config, the way a jury without CMake builds it.
mkdir -p "$work/circle-pc/jury"
cp "$source"/examples/circle/jury/* "$work/circle-pc/jury/"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror "$source/examples/circle/circle.cc" \
  $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs testlib) \
  -o "$work/circle-pc/jury/CIRCLE"

# A contestant directory: its program file, and for each output given a
# 5-tick time file and the output ("-" for none).
contestant() {
  local dir=$1 task=$2
  shift 2
  mkdir -p "$dir"
  : >"$dir/$task.exe"
  local t=1
  for output in "$@"; do
    printf '\x05\0\0\0\0\0\0\0' >"$dir/$task.st$t"
    [ "$output" = "-" ] || printf '%b' "$output" >"$dir/$task.ki$t"
    t=$((t + 1))
  done
}

# Grades dir with the program at jury (relative, as a jury starts it) and
# compares the result file with the bytes given (printf's escapes).
expect_result() {
  local jury=$1 task=$2 dir=$3 want=$4
  local out status=0
  out=$(cd "$dir" && "$jury/$task") || status=$?
  [ "$status" -eq 0 ] || fail "$dir: $task ended with status $status"
  [ -z "$out" ] || fail "$dir: $task wrote: $out"
  printf '%b' "$want" >"$work/want"
  cmp -s "$work/want" "$dir/$task.grd" ||
    fail "$dir/$task.grd differs: $(od -c "$dir/$task.grd" | head -20)"
}

circle_right='  1  1  1\r\n  1  1  1\r\n'
circle_right+=' 1.1 HELYES\r\n 1.2 HELYES\r\n 2.1 HELYES\r\n 2.2 HELYES\r\n'
circle_right+=' 3.1 HELYES\r\n 3.2 HELYES\r\n5 5 5 \r\n'
circle_wrong='  1  0  0\r\n  0  0  0\r\n'
circle_wrong+=' 1.1 HELYES\r\n 1.2 HIBA: rossz ter\x81let\r\n'
circle_wrong+=' 2.1 HIBA: nem sz\xa0m a ker\x81let\r\n'
circle_wrong+=' 2.2 HIBA: hi\xa0nyzik ter\x81let\r\n'
circle_wrong+=' 3.1 HIBA: hi\xa0nyzik ker\x81let\r\n'
circle_wrong+=' 3.2 HIBA: hi\xa0nyzik ter\x81let\r\n5 5 5 \r\n'
for built in circle circle-pc; do
  c="$work/$built/contestants"
  contestant "$c/anna" CIRCLE '6.283185307179586\n3.141592653589793\n' \
    '15.70796327 19.63495408' '0.6283185307\r\n0.0314159265\r\n'
  contestant "$c/bela" CIRCLE '6.2831853 3.14' 'abc' ''
  expect_result ../../jury CIRCLE "$c/anna" "$circle_right"
  expect_result ../../jury CIRCLE "$c/bela" "$circle_wrong"
done

c="$work/sum/contestants"
contestant "$c/anna" SUM '6\n' '3999999999\n' '0'
contestant "$c/bela" SUM '6' '-1' -
expect_result ../../jury SUM "$c/anna" \
  '  1  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n 3.1 HELYES\r\n5 5 5 \r\n'
expect_result ../../jury SUM "$c/bela" \
  '  1  0  0\r\n 1.1 HELYES\r\n 2.1 HIBA: 1. sor, 1. sz\xa2: -1, v\xa0rt: 3999999999\r\n 3.1 HIBA: Nincs output \xe1llom\xe1ny\r\n5 5 5 \r\n'
echo "examples: built against the installed package and graded"
