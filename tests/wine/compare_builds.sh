#!/usr/bin/env bash
# The Windows build's runs under Wine against the POSIX build's on the same
# boards: the list file (and the DIR list file of /M) byte for byte, the
# exit code and the final screen as plain text. The boards are the demo
# board and boards of make_bbs with DOS drive letters, reached through
# --drive on both, and on Windows also as a drive of Wine's own.
#
#   tests/wine/compare_builds.sh POSIX-BUILD-DIR WINDOWS-BUILD-DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
posix_build=$(realpath "$1")
windows_build=$(realpath "$2")
drvn="$posix_build/drvn"
drvn_exe="$windows_build/drvn.exe"
make_bbs="$posix_build/make_bbs"

work=$(mktemp -d)
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
cleanup() {
  rm -f "$WINEPREFIX/dosdevices/x:"
  [ "$WINEPREFIX" = "$work/wineprefix" ] && wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 || true

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs one case on both builds, each in its own copy of the board:
#   run_case NAME BOARD-DIR KEYS -- POSIX-ARGS... -- WINDOWS-ARGS...
# The arguments may hold @BOARD@, the copy's directory (a Windows path for
# drvn.exe); KEYS go to standard input ("" for none).
run_case() {
  local name=$1 board=$2 keys=$3
  shift 3
  [ "$1" = -- ] && shift
  local posix_args=() windows_args=()
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do posix_args+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  windows_args=("$@")
  local p="$work/$name/posix" w="$work/$name/windows"
  mkdir -p "$p" "$w"
  cp -r "$board/." "$p"
  cp -r "$board/." "$w"
  local wpath
  wpath=$(winepath -w "$w")
  local status_p=0 status_w=0
  (cd "$p" && printf '%b' "$keys" | "$drvn" "${posix_args[@]//@BOARD@/$p}" >"$work/$name/posix.out" 2>/dev/null) ||
    status_p=$?
  (cd "$w" && printf '%b' "$keys" | wine "$drvn_exe" "${windows_args[@]//@BOARD@/$wpath}" \
    >"$work/$name/windows.out" 2>/dev/null) || status_w=$?
  [ "$status_p" = "$status_w" ] || fail "$name: exit code $status_p on POSIX, $status_w on Windows"
  cmp -s "$work/$name/posix.out" "$work/$name/windows.out" ||
    fail "$name: the final screens differ: $(diff "$work/$name/posix.out" "$work/$name/windows.out" | head -5)"
  # Every file the runs wrote or left, byte for byte (the boards were equal).
  local differing
  differing=$(diff -rq "$p" "$w" || true)
  [ -z "$differing" ] || fail "$name: $differing"
  echo "ok: $name (exit $status_p)"
}

demo=demo
run_case demo "$demo" "" -- /Cdrvn.cfg -- /Cdrvn.cfg
run_case demo-stripped "$demo" "" -- /Cdrvn.cfg /S /F14 /N09 -- /Cdrvn.cfg /S /F14 /N09
run_case missing-config "$demo" "" -- /Cnone.cfg -- /Cnone.cfg
run_case help "$demo" "" -- /? -- /?
# /M with keys from standard input: down twice, tag, up, tag, Enter.
run_case tagger-keys "$demo" '\x1b[B\x1b[B \x1b[A \r' -- /Cdrvn.cfg /M -- /Cdrvn.cfg /M

for layout in 1996 2000 1.20; do
  board="$work/board-$layout"
  "$make_bbs" --out "$board" --seed 7 --bases 12 --files 40 --layout "$layout" --codes --header --footer \
    --data-subdir DATA --output-subdir MISC --dos-drive X --names mixed >/dev/null
  run_case "drive-$layout" "$board" "" -- --drive "X=@BOARD@" '/CX:\DRVN.CFG' -- --drive "X=@BOARD@" '/CX:\DRVN.CFG'
done

# A drive letter of Windows' own needs no --drive: X: as a drive of Wine's.
board="$work/board-1996"
native="$work/native"
mkdir -p "$native/posix" "$native/windows"
cp -r "$board/." "$native/posix"
cp -r "$board/." "$native/windows"
ln -sfn "$native/windows" "$WINEPREFIX/dosdevices/x:"
(cd "$native/posix" && "$drvn" --drive "X=$native/posix" '/CX:\DRVN.CFG' >/dev/null 2>&1) || true
(cd "$native/windows" && wine "$drvn_exe" '/CX:\DRVN.CFG' >/dev/null 2>&1) || fail "native drive: drvn.exe failed"
diff -rq "$native/posix" "$native/windows" && echo "ok: native drive letter" || fail "native drive letter"

# The history (--history) on both builds, each with a history of its own: a
# run, a run after some counts rose, then the list of what the files gained
# since that run (--since 0) after more rose. The lists and exit codes must
# agree, and so must the counts each build stored (the runs' times aside).
bump_counts() {  # BOARD-DIR: raises the count of every third record of each .DIR by 3
  local dir
  for dir in $(find "$1/DATA" -iname '*.dir' | sort); do
    local records=$(($(stat -c %s "$dir") / 146)) k
    for ((k = 0; k < records; k += 3)); do
      local at=$((k * 146 + 76))
      local count=$(($(od -An -tu2 -j "$at" -N2 "$dir") + 3))
      printf "\\x$(printf %02x $((count & 255)))\\x$(printf %02x $((count >> 8 & 255)))" |
        dd of="$dir" bs=1 seek="$at" conv=notrunc status=none
    done
  done
}
history_case() {
  local p="$work/history/posix" w="$work/history/windows"
  mkdir -p "$p" "$w"
  cp -r "$work/board-1996/." "$p"
  cp -r "$work/board-1996/." "$w"
  local wpath whistory
  wpath=$(winepath -w "$w")
  whistory=$(winepath -w "$work/history/windows.db")
  local step since
  for step in first second since; do
    since=()
    [ "$step" = since ] && since=(--since 0)
    local status_p=0 status_w=0
    (cd "$p" && "$drvn" --history "$work/history/posix.db" "${since[@]}" --drive "X=$p" '/CX:\DRVN.CFG' \
      >"$work/history/posix.$step" 2>/dev/null) || status_p=$?
    (cd "$w" && wine "$drvn_exe" --history "$whistory" "${since[@]}" --drive "X=$wpath" '/CX:\DRVN.CFG' \
      >"$work/history/windows.$step" 2>/dev/null) || status_w=$?
    [ "$status_p" = "$status_w" ] || fail "history $step: exit code $status_p on POSIX, $status_w on Windows"
    local differing
    differing=$(diff -rq "$p" "$w" || true)
    [ -z "$differing" ] || fail "history $step: $differing"
    bump_counts "$p"
    bump_counts "$w"
  done
  local stored=()
  local db
  for db in posix windows; do
    stored+=("$(sqlite3 "$work/history/$db.db" \
      "SELECT run, base, file, uploaded, count FROM history ORDER BY run, base, file, uploaded" | md5sum)")
  done
  [ "${stored[0]}" = "${stored[1]}" ] || fail "history: the builds stored different counts"
  [ "$(sqlite3 "$work/history/posix.db" "SELECT count(*), (SELECT count(DISTINCT run) FROM counts) FROM runs")" = "3|3" ] ||
    fail "history: not three runs stored, each with counts"
  echo "ok: history (two runs, then --since 0)"
}
history_case

if [ "$failures" -gt 0 ]; then
  echo "$failures comparison(s) failed"
  exit 1
fi
echo "The Windows build under Wine matched the POSIX build."
