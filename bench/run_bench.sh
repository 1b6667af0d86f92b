#!/usr/bin/env bash
# Whole-run benchmark: times drvn over large generated boards against the
# floor of reading the same .DIR files with cat and against the limit of a
# scan that looks only at each record's count, and reports medians, their
# ratios and the peak resident memory of a run; then --json and --html
# against a plain run over a board of very many small bases. See
# bench/README.md.
#
#   bench/run_bench.sh [build-dir]      (default ./build; it builds only the
#                                        limit program, bench/dir_count_scan.cpp,
#                                        and bench/bump_counts.cpp)
#
# Environment: DRVN_BENCH_RUNS (timed runs per figure, default 15),
# DRVN_BENCH_HISTORY_RUNS (timed runs per history figure, default 5),
# DRVN_BENCH_BASES and DRVN_BENCH_FILES (board size, default 200 x 5000),
# DRVN_BENCH_MANY_BASES and DRVN_BENCH_MANY_FILES (the board of many bases,
# default 100000 x 2),
# DRVN_BENCH_TIMER=hyperfine (hyperfine per command instead of interleaved rounds),
# DRVN_BENCH_BEFORE (an earlier build's drvn: its 20,000-file history figures
# beside this build's, taken in the same rounds),
# TMPDIR (where the boards are written: about 2.1 GB, five boards),
# CXX (the compiler for the limit program, default c++).
set -euo pipefail

build=${1:-build}
runs=${DRVN_BENCH_RUNS:-15}
bases=${DRVN_BENCH_BASES:-200}
files=${DRVN_BENCH_FILES:-5000}
many_bases=${DRVN_BENCH_MANY_BASES:-100000}
many_files=${DRVN_BENCH_MANY_FILES:-2}
make_bbs="$build/make_bbs"
drvn="$build/drvn"
pty_run="$build/pty_run"

die() {
  echo "run_bench.sh: $*" >&2
  exit 2
}
[ -x "$make_bbs" ] || die "$make_bbs not found: build it first (cmake --build $build --target make_bbs drvn pty_run)"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "DRVN_BENCH_RUNS must be a positive number"
[[ "$many_bases" =~ ^[1-9][0-9]*$ ]] || die "DRVN_BENCH_MANY_BASES must be a positive number"
[[ "$many_files" =~ ^[0-9]+$ ]] || die "DRVN_BENCH_MANY_FILES must be a number"
# Absolute names: the timed commands run from inside the boards.
make_bbs=$(cd "$(dirname "$make_bbs")" && pwd)/$(basename "$make_bbs")
if [ -x "$drvn" ]; then drvn=$(cd "$(dirname "$drvn")" && pwd)/$(basename "$drvn"); fi
if [ -x "$pty_run" ]; then pty_run=$(cd "$(dirname "$pty_run")" && pwd)/$(basename "$pty_run"); fi

work=$(mktemp -d "${TMPDIR:-/tmp}/drvn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- The boards -------------------------------------------------------------
# random: ordinary counts, so few records enter the table; rising: counts that
# never fall in scan order, so every record enters it and every entry with an
# extended description reads EXTENDED.DAT; ties: ordinary counts but 2 % of
# the records, anywhere, at 65535, so every one of them after the table has
# filled ties with its last entry and enters it, reading EXTENDED.DAT far
# from the record read before; line120: the random board in the 1.20 line's
# layout (124-byte records, .EXT streams).
echo "Making the boards in $work ..."
boards=(random rising ties line120)
declare -A board_options=([random]="--downloads random" [rising]="--downloads rising"
  [ties]="--downloads ties --ties-percent 2" [line120]="--downloads random --layout 1.20")
declare -A board_layout=([random]=1996 [rising]=1996 [ties]=1996 [line120]=1.20)
for board in "${boards[@]}"; do
  # shellcheck disable=SC2086 # the options are words
  "$make_bbs" --out "$work/$board" --seed 1 --bases "$bases" --files "$files" --extended-share 0.65 \
    --data-subdir DATA --output-subdir MISC ${board_options[$board]} >"$work/$board.summary"
  echo "  $board: $(cat "$work/$board.summary")"
done
# many: the random board's kind of files, but a great many bases of a few
# files each, so that what a run does once a base (the DIR list's line, the
# .DIR file's open, the check against FBASES.DAT that --json makes) counts.
"$make_bbs" --out "$work/many" --seed 1 --bases "$many_bases" --files "$many_files" --extended-share 0.65 \
  --data-subdir DATA --output-subdir MISC --downloads random >"$work/many.summary"
echo "  many: $(cat "$work/many.summary")"
listed_bases=$(grep -c . "$work/many/DIRS.LST" || true)
[ "$listed_bases" = "$many_bases" ] || die "the many board's DIR list names $listed_bases bases, not $many_bases"

# The limit line's program: standard C++ and POSIX, sharing nothing with
# drvn, so it is built here with the system's compiler.
limit_scan="$work/dir_count_scan"
limit_problem=
if ! "${CXX:-c++}" -std=c++20 -O2 -o "$limit_scan" "$(dirname "$0")/dir_count_scan.cpp" 2>"$work/limit.err"; then
  limit_problem="the limit program did not build: $(head -n 1 "$work/limit.err")"
fi

# --- Timing -----------------------------------------------------------------
timer=loop
if command -v hyperfine >/dev/null 2>&1 && [ "${DRVN_BENCH_TIMER:-}" = hyperfine ]; then timer=hyperfine; fi

# The median in milliseconds of microsecond times read one a line.
median_of() {
  sort -n | awk '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f\n", m / 1000 }'
}

# Microseconds of each of the timed runs of a shell command, after one warm-up.
loop_times() {
  local start end i
  bash -c "$1"
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    bash -c "$1"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done
}

# The own loop's cost of starting a shell, taken off every figure as
# hyperfine does.
shell_ms=0
if [ "$timer" = loop ]; then shell_ms=$(runs=$((runs < 11 ? 11 : runs)) loop_times : | median_of); fi

# Prints the median wall time in milliseconds of a shell command, after one
# warm-up run.
median_ms() {
  local command=$1
  if [ "$timer" = hyperfine ]; then
    local json="$work/hyperfine.json"
    # Its notes on outliers go to a file; they are shown only when it fails.
    hyperfine --warmup 1 --runs "$runs" --style none --export-json "$json" "$command" >/dev/null \
      2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; return 1; }
    grep -o '"median": *[0-9.eE+-]*' "$json" | head -1 | awk -F: '{ printf "%.1f\n", $2 * 1000 }'
  else
    loop_times "$command" | median_of | awk -v s="$shell_ms" '{ m = $1 - s; printf "%.1f\n", (m > 0 ? m : 0) }'
  fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v != "-" && v <= t) ? "ok" : "OVER" }'; }

# A run of drvn over a board, checked once before it is timed: it must end
# with exit code 0 and leave the list file.
run_command() { echo "cd '$work/$1' && '$drvn' ${2:-} /Cdrvn.cfg </dev/null >'$work/$1.out' 2>&1"; }
# On a pseudo-terminal of its own (tools/pty_run, built next to drvn), the
# screen drawn and thrown away; script(1) would add ~20 ms of its own.
pty_command() {
  echo "cd '$work/$1' && TERM=xterm-256color '$pty_run' '$drvn' ${2:-} /Cdrvn.cfg </dev/null >/dev/null 2>&1"
}
drvn_works() {
  local board=$1 status=0
  [ -x "$drvn" ] || { echo "$drvn not found"; return 1; }
  rm -f "$work/$board/MISC/TOPTEN.ASC"
  bash -c "$(run_command "$board")" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "drvn ended with exit code $status: $(tail -n 1 "$work/$board.out")"
    return 1
  fi
  [ -s "$work/$board/MISC/TOPTEN.ASC" ] || { echo "drvn wrote no list file"; return 1; }
}

records=$(sed -n 's/.* \([0-9]*\) \.DIR records, \([0-9]*\) extended.*/\1 .DIR records, \2 extended records/p' \
  "$work/random.summary")

# The runs to time. Each is checked once first: drvn must end with exit
# code 0 and leave its list file.
names=(floor)
commands=("cat '$work/random/DATA/'*.DIR >/dev/null")
if problem=$(drvn_works random); then
  names+=(plain)
  commands+=("$(run_command random)")
  if [ -x "$pty_run" ]; then
    names+=(pty harness)
    commands+=("$(pty_command random)" "$(pty_command random --plain)")
  fi
  if worst_problem=$(drvn_works rising); then
    names+=(worst)
    commands+=("$(run_command rising)")
  fi
fi
# Every board's own floor and limit, and its plain run beside the ones above
# (the random board's floor and plain run are (a) and (b), rising's run (d)).
declare -A board_problem
for board in "${boards[@]}"; do
  if [ "$board" != random ]; then
    names+=("floor-$board")
    commands+=("cat '$work/$board/DATA/'*.DIR >/dev/null")
  fi
  if [ -z "$limit_problem" ]; then
    names+=("limit-$board")
    commands+=("'$limit_scan' --layout ${board_layout[$board]} '$work/$board/DATA/'*.DIR >/dev/null")
  fi
  case $board in
    random | rising) ;;
    *)
      if board_problem[$board]=$(drvn_works "$board"); then
        names+=("plain-$board")
        commands+=("$(run_command "$board")")
      fi
      ;;
  esac
done
# The board of many bases: a plain run, and the same with --json and with
# --html. Each must read every base, and the JSON must find every one of
# them in FBASES.DAT.
many_works() {
  local options=$1 status=0
  [ -x "$drvn" ] || { echo "$drvn not found"; return 1; }
  rm -f "$work/many/MISC/TOPTEN.ASC"
  bash -c "$(run_command many "$options")" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "drvn $options ended with exit code $status: $(tail -n 1 "$work/many.out")"
    return 1
  fi
  [ -s "$work/many/MISC/TOPTEN.ASC" ] || { echo "drvn $options wrote no list file"; return 1; }
  grep -q "from $many_bases bases" "$work/many.out" ||
    { echo "drvn $options did not read $many_bases bases: $(tail -n 1 "$work/many.out")"; return 1; }
}
many_problem=
if many_problem=$(many_works ""); then
  names+=(many-plain)
  commands+=("$(run_command many)")
  if many_problem=$(many_works "--json '$work/many.json'"); then
    if grep -q '"basesMissing": \[\]' "$work/many.json"; then
      names+=(many-json)
      commands+=("$(run_command many "--json '$work/many.json'")")
    else
      many_problem="--json: basesMissing is not empty, though FBASES.DAT names every base"
    fi
  fi
  if html_problem=$(many_works "--html '$work/many.html'"); then
    names+=(many-html)
    commands+=("$(run_command many "--html '$work/many.html'")")
  else
    many_problem+=${many_problem:+; }$html_problem
  fi
fi

# Times every command once a round, round after round, so that a drift in
# the machine's speed (another tenant, the clock) falls on all of them
# alike; then the median of each. With DRVN_BENCH_TIMER=hyperfine each
# command is timed by hyperfine in turn instead.
declare -A median
if [ "$timer" = hyperfine ]; then
  for i in "${!names[@]}"; do median[${names[i]}]=$(median_ms "${commands[i]}"); done
  how_timed="hyperfine, one command after another"
else
  for i in "${!names[@]}"; do bash -c "${commands[i]}"; : >"$work/times.$i"; done  # warm-up
  for ((round = 0; round < runs; round++)); do
    for i in "${!names[@]}"; do
      start=$(date +%s%N)
      bash -c "${commands[i]}"
      end=$(date +%s%N)
      echo $(((end - start) / 1000)) >>"$work/times.$i"
    done
  done
  for i in "${!names[@]}"; do
    median[${names[i]}]=$(median_of <"$work/times.$i" |
      awk -v s="$shell_ms" '{ m = $1 - s; printf "%.1f\n", (m > 0 ? m : 0) }')
  done
  how_timed="interleaved rounds, the shell's start-up taken off"
fi

echo
echo "Whole runs over $bases bases x $files files ($records), median of $runs runs after 1 warm-up ($how_timed):"
floor=${median[floor]}
printf '  (a) floor: cat of the .DIR files to /dev/null   %10s ms\n' "$floor"

if [ -n "${median[plain]:-}" ]; then
  plain=${median[plain]}
  b_a=$(ratio "$plain" "$floor")
  printf '  (b) drvn, plain (output to a file)              %10s ms   b/a %5s  target <= 1.25  %s\n' \
    "$plain" "$b_a" "$(verdict "$b_a" 1.25)"

  if [ -n "${median[pty]:-}" ]; then
    pty=${median[pty]}
    c_b=$(ratio "$pty" "$plain")
    printf '  (c) drvn in a pty, screen shown                 %10s ms   c/b %5s  target <= 1.10  %s\n' \
      "$pty" "$c_b" "$(verdict "$c_b" 1.10)"
    # The same pseudo-terminal with drvn told not to draw: what the harness
    # itself costs, so that c/c0 is what showing the screen costs.
    harness=${median[harness]}
    c_c0=$(ratio "$pty" "$harness")
    printf '  (c0) the same pty, drvn --plain (harness)       %10s ms   c/c0 %4s\n' "$harness" "$c_c0"
  else
    echo "  (c) skipped: $pty_run not found (build the pty_run target)"
  fi

  if [ -n "${median[worst]:-}" ]; then
    worst=${median[worst]}
    d_a=$(ratio "$worst" "$floor")
    printf '  (d) drvn worst case (rising counts), plain      %10s ms   d/a %5s  target <= 5     %s\n' \
      "$worst" "$d_a" "$(verdict "$d_a" 5)"
  else
    echo "  (d) skipped: ${worst_problem:-}"
  fi

  # Peak resident memory of one plain run, in KiB. Without GNU time it is
  # sampled from /proc: getrusage in a wrapper would also count the
  # wrapper's own memory, which the child holds until it starts drvn.
  cd "$work/random"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/rss" "$drvn" /Cdrvn.cfg </dev/null >/dev/null 2>&1
    how="/usr/bin/time"
  else
    python3 - "$drvn" /Cdrvn.cfg >"$work/rss" <<'PYTHON'
import os, subprocess, sys, time
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
name = os.path.basename(sys.argv[1])[:15]
peak = 0
while child.poll() is None:
    try:
        with open(f"/proc/{child.pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status)
        if fields["Name"].strip() == name and "VmHWM" in fields:
            peak = max(peak, int(fields["VmHWM"].split()[0]))
    except (OSError, KeyError, ValueError):
        pass
    time.sleep(0.0002)
print(peak)
PYTHON
    how="/proc VmHWM"
  fi
  cd - >/dev/null
  rss_kib=$(tail -n 1 "$work/rss")
  rss_mib=$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k / 1024 }')
  printf '  peak RSS of (b), from %-14s           %10s MiB            target <= 8     %s\n' \
    "$how" "$rss_mib" "$(verdict "$rss_mib" 8)"
else
  echo "  (b), (c), (d) and peak RSS skipped: $problem"
fi

# --- Every figure against its board's floor and limit -------------------------
# The floor is cat of the board's .DIR files; the limit is dir_count_scan over
# them: 64 KiB blocks, each record's count looked at and nothing else.
median[floor-random]=$floor
median[plain-random]=${median[plain]:-}
median[plain-rising]=${median[worst]:-}
board_problem[random]=${problem:-}
board_problem[rising]=${worst_problem:-}
# The plain runs' targets against the floor and against the limit; the 1.20
# board must stay within the random board's ratio to its floor.
random_b_floor=$(ratio "${median[plain]:-0}" "$floor")
declare -A floor_target=([random]=1.0 [rising]=3.0 [ties]=1.0 [line120]=$random_b_floor)
declare -A limit_target=([random]=1.25)

echo
echo "Against each board's floor (cat of its .DIR files) and limit (dir_count_scan: 64 KiB blocks, the count alone):"
printf '  %-8s %10s %10s   %-24s %10s %7s %7s   %s\n' board floor limit figure ms x-floor x-limit target
for board in "${boards[@]}"; do
  board_floor=${median[floor-$board]}
  board_limit=${median[limit-$board]:-}
  limit_shown=${board_limit:-"-"}
  [ -n "$board_limit" ] || board_limit=0
  figures=("plain-$board")
  labels=("plain")
  if [ "$board" = random ] && [ -n "${median[pty]:-}" ]; then
    figures+=(pty harness)
    labels+=("(c) pty, screen shown" "(c0) pty, drvn --plain")
  fi
  first=1
  for k in "${!figures[@]}"; do
    value=${median[${figures[k]}]:-}
    if [ "$first" = 1 ]; then
      printf '  %-8s %10s %10s   ' "$board" "$board_floor" "$limit_shown"
      first=0
    else
      printf '  %-8s %10s %10s   ' "" "" ""
    fi
    if [ -z "$value" ]; then
      echo "${labels[k]} skipped: ${board_problem[$board]:-}"
      continue
    fi
    x_floor=$(ratio "$value" "$board_floor")
    x_limit=$(ratio "$value" "$board_limit")
    target=
    if [ "${figures[k]}" = "plain-$board" ]; then
      target="x-floor <= ${floor_target[$board]} $(verdict "$x_floor" "${floor_target[$board]}")"
      if [ -n "${limit_target[$board]:-}" ]; then
        target+=", x-limit <= ${limit_target[$board]} $(verdict "$x_limit" "${limit_target[$board]}")"
      fi
    fi
    printf '%-24s %10s %7s %7s   %s\n' "${labels[k]}" "$value" "$x_floor" "$x_limit" "$target"
  done
done
[ -z "$limit_problem" ] || echo "  limit skipped: $limit_problem"

# --- The board of many bases --------------------------------------------------
# What --json and --html add to a plain run there: the page is written from
# the list file, the JSON also reads FBASES.DAT and looks up every base read.
echo
echo "Over $many_bases bases x $many_files files ($(sed -n 's/.* \([0-9]*\) \.DIR records.*/\1 .DIR records/p' "$work/many.summary")):"
if [ -n "${median[many-plain]:-}" ]; then
  many_plain=${median[many-plain]}
  printf '  %-48s%10s ms\n' "plain" "$many_plain"
  for form in json html; do
    value=${median[many-$form]:-}
    if [ -z "$value" ]; then
      echo "  --$form skipped: $many_problem"
      continue
    fi
    r=$(ratio "$value" "$many_plain")
    printf '  %-48s%10s ms   x-plain %5s  target <= 1.10  %s\n' \
      "--$form" "$value" "$r" "$(verdict "$r" 1.10)"
  done
else
  echo "  skipped: $many_problem"
fi

# --- The history of counts (--history) ----------------------------------------
# On the random board (1,000,000 records): the first run with --history, each
# time into a new history; a later run after 1 % of the counts changed, each
# time from a copy of the history the first run left; the history's bytes
# (the file and its WAL) per file and per changed count. On a board of 20,000
# files: a nightly run with --history on an unchanged board against the plain
# run. Medians of DRVN_BENCH_HISTORY_RUNS runs (default 5) after one warm-up,
# the runs of each pair taken in turns.
history_runs=${DRVN_BENCH_HISTORY_RUNS:-5}
[[ "$history_runs" =~ ^[1-9][0-9]*$ ]] || die "DRVN_BENCH_HISTORY_RUNS must be a positive number"
echo
echo "The history (--history), median of $history_runs runs after 1 warm-up, $(nproc) cores:"
history_problem=
if [ ! -x "$drvn" ]; then
  history_problem="$drvn not found"
elif ! "$drvn" --help | grep -q -- '--history'; then
  history_problem="this drvn has no --history"
fi
bump="$work/bump_counts"
if [ -z "$history_problem" ] &&
  ! "${CXX:-c++}" -std=c++20 -O2 -o "$bump" "$(dirname "$0")/bump_counts.cpp" 2>"$work/bump.err"; then
  history_problem="bump_counts did not build: $(head -n 1 "$work/bump.err")"
fi
# Microseconds of one run of a shell command, the shell's start-up taken off.
once_us() {
  local start end
  start=$(date +%s%N)
  bash -c "$1"
  end=$(date +%s%N)
  awk -v t=$(((end - start) / 1000)) -v s="$shell_ms" 'BEGIN { m = t - s * 1000; printf "%d\n", (m > 0 ? m : 0) }'
}
bytes_of() { cat "$1" "$1-wal" 2>/dev/null | wc -c; }
if [ -n "$history_problem" ]; then
  echo "  skipped: $history_problem"
else
  hist="$work/history"
  mkdir -p "$hist"
  run_with() { echo "cd '$work/$1' && '$drvn' $2 /Cdrvn.cfg </dev/null >/dev/null 2>&1"; }
  first_command="rm -f '$hist/first.db' '$hist/first.db-wal' '$hist/first.db-shm' && $(run_with random "--history '$hist/first.db'")"
  : >"$hist/first.times"
  for ((round = 0; round <= history_runs; round++)); do
    t=$(once_us "$first_command")
    [ "$round" -gt 0 ] && echo "$t" >>"$hist/first.times"
  done
  records_total=$((bases * files))
  first_bytes=$(bytes_of "$hist/first.db")
  for f in first.db first.db-wal; do [ -e "$hist/$f" ] && cp "$hist/$f" "$hist/saved-$f"; done
  changed=$("$bump" 1 "$work/random/DATA/"*.DIR)
  restore="rm -f '$hist/later.db'* && cp '$hist/saved-first.db' '$hist/later.db' && { [ ! -e '$hist/saved-first.db-wal' ] || cp '$hist/saved-first.db-wal' '$hist/later.db-wal'; }"
  : >"$hist/later.times"
  : >"$hist/plain.times"
  for ((round = 0; round <= history_runs; round++)); do
    bash -c "$restore"
    t=$(once_us "$(run_with random "--history '$hist/later.db'")")
    p=$(once_us "$(run_with random "")")
    if [ "$round" -gt 0 ]; then
      echo "$t" >>"$hist/later.times"
      echo "$p" >>"$hist/plain.times"
    fi
  done
  later_bytes=$(bytes_of "$hist/later.db")
  first_ms=$(median_of <"$hist/first.times")
  later_ms=$(median_of <"$hist/later.times")
  plain_ms=$(median_of <"$hist/plain.times")
  later_plain=$(ratio "$later_ms" "$plain_ms")
  per_file=$(awk -v b="$first_bytes" -v n="$records_total" 'BEGIN { printf "%.1f", b / n }')
  per_change=$(awk -v a="$later_bytes" -v b="$first_bytes" -v n="$changed" 'BEGIN { printf "%.1f", (a - b) / n }')
  printf '  first run, %s records, new history   %10s ms                target <= 4000 ms  %s\n' \
    "$records_total" "$first_ms" "$(verdict "$first_ms" 4000)"
  printf '  later run, %s counts changed (1 %%)     %10s ms                target <= 1000 ms  %s\n' \
    "$changed" "$later_ms" "$(verdict "$later_ms" 1000)"
  printf '  plain run of the same board              %10s ms   later/plain %5s  target <= 10  %s\n' \
    "$plain_ms" "$later_plain" "$(verdict "$later_plain" 10)"
  printf '  history after the first run %12s bytes   %5s per file    target <= 40  %s\n' \
    "$first_bytes" "$per_file" "$(verdict "$per_file" 40)"
  printf '  history after the later run %12s bytes   %5s per changed count  target <= 30  %s\n' \
    "$later_bytes" "$per_change" "$(verdict "$per_change" 30)"
  # Nightly runs: each after another 1 % of the counts changed, on the
  # history the run before left (as a nightly cron job finds it, its
  # receipt in place), where the later run above starts from a copy each
  # time and so checks the copy's every page. A first run on the copy, not
  # timed, leaves the receipt.
  cp "$hist/later.db" "$hist/nightly.db"
  bash -c "$(run_with random "--history '$hist/nightly.db'")"
  : >"$hist/nightly.times"
  for ((round = 0; round <= history_runs; round++)); do
    "$bump" 1 "$work/random/DATA/"*.DIR >/dev/null
    t=$(once_us "$(run_with random "--history '$hist/nightly.db'")")
    [ "$round" -gt 0 ] && echo "$t" >>"$hist/nightly.times"
  done
  nightly_ms=$(median_of <"$hist/nightly.times")
  nightly_plain=$(ratio "$nightly_ms" "$plain_ms")
  printf '  nightly run on the history the last left %6s ms   nightly/plain %5s  target <= 10  %s\n' \
    "$nightly_ms" "$nightly_plain" "$(verdict "$nightly_plain" 10)"

  # The 20,000-file board, its history made once, then the pair in turns.
  # With DRVN_BENCH_BEFORE (another build of drvn, e.g. of the commit
  # before a change) its pair is taken in the same rounds, into a history
  # of its own, so that one run prints both.
  "$make_bbs" --out "$work/small" --seed 1 --bases 4 --files 5000 --extended-share 0.65 \
    --data-subdir DATA --output-subdir MISC >"$work/small.summary"
  small_runs=$((runs > history_runs ? runs : history_runs))
  builds=(after)
  declare -A build_drvn=([after]=$drvn)
  if [ -n "${DRVN_BENCH_BEFORE:-}" ]; then
    if [ -x "$DRVN_BENCH_BEFORE" ]; then
      builds=(before after)
      build_drvn[before]=$(cd "$(dirname "$DRVN_BENCH_BEFORE")" && pwd)/$(basename "$DRVN_BENCH_BEFORE")
    else
      echo "  DRVN_BENCH_BEFORE: $DRVN_BENCH_BEFORE is not a program; its figures are skipped"
    fi
  fi
  small_with() { echo "cd '$work/small' && '${build_drvn[$1]}' $2 /Cdrvn.cfg </dev/null >/dev/null 2>&1"; }
  for b in "${builds[@]}"; do
    bash -c "$(small_with "$b" "--history '$hist/small-$b.db'")"
    : >"$hist/small-$b-history.times"
    : >"$hist/small-$b-plain.times"
  done
  for ((round = 0; round <= small_runs; round++)); do
    for b in "${builds[@]}"; do
      t=$(once_us "$(small_with "$b" "--history '$hist/small-$b.db'")")
      p=$(once_us "$(small_with "$b" "")")
      if [ "$round" -gt 0 ]; then
        echo "$t" >>"$hist/small-$b-history.times"
        echo "$p" >>"$hist/small-$b-plain.times"
      fi
    done
  done
  for b in "${builds[@]}"; do
    small_history=$(median_of <"$hist/small-$b-history.times")
    small_plain=$(median_of <"$hist/small-$b-plain.times")
    small_ratio=$(ratio "$small_history" "$small_plain")
    label="20,000 files"
    [ "${#builds[@]}" -eq 1 ] || label="20,000 files, $b"
    printf '  %s: plain %s ms, --history %s ms (median of %s)   history/plain %5s  target <= 1.5  %s\n' \
      "$label" "$small_plain" "$small_history" "$small_runs" "$small_ratio" "$(verdict "$small_ratio" 1.5)"
  done
  # A lists file of three lists (all-time, since = 7, new = 14) over the
  # random board in one scan, against one list's run with --history: each
  # into a history of its own, both first copies of the one the later run
  # left, each storing once a round, as a nightly run stores into the
  # history the night before left (so after the first round each finds its
  # file as its last store left it); and the plain run beside them. The runs
  # of each round taken in turns, the first round a warm-up. With
  # DRVN_BENCH_BEFORE (when it has --lists) its three runs are taken in the
  # same rounds, into histories of its own.
  if "$drvn" --help | grep -q -- '--lists'; then
    printf '.\\\r\nHOTWEEK\r\n\r\n\r\n10\r\nDIRS.LST\r\n' >"$work/random/hot.cfg"
    printf '.\\\r\nNEWFILES\r\n\r\n\r\n10\r\nDIRS.LST\r\n' >"$work/random/new.cfg"
    for f in later.db later.db-wal; do [ -e "$hist/$f" ] && cp "$hist/$f" "$hist/saved-$f"; done
    restore_to() {
      echo "rm -f '$hist/$1'* && cp '$hist/saved-later.db' '$hist/$1' && { [ ! -e '$hist/saved-later.db-wal' ] || cp '$hist/saved-later.db-wal' '$hist/$1-wal'; }"
    }
    lists_builds=()
    declare -A saved
    for b in "${builds[@]}"; do
      "${build_drvn[$b]}" --help | grep -q -- '--lists' || continue
      printf 'history = "%s"\n[[list]]\nconfig = "drvn.cfg"\n[[list]]\nconfig = "hot.cfg"\nsince = 7\n[[list]]\nconfig = "new.cfg"\nnew = 14\n' \
        "$hist/lists-$b.db" >"$work/random/nightly-$b.toml"
      bash -c "$(restore_to "lists-$b.db")"
      bash -c "$(restore_to "one-$b.db")"
      lists_status=0
      bash -c "cd '$work/random' && '${build_drvn[$b]}' --lists nightly-$b.toml </dev/null >'$hist/lists-$b.out' 2>&1" ||
        lists_status=$?
      if [ "$lists_status" -ne 0 ]; then
        echo "  three lists ($b): skipped, drvn --lists ended with exit code $lists_status: $(tail -n 1 "$hist/lists-$b.out")"
        continue
      fi
      bash -c "cd '$work/random' && '${build_drvn[$b]}' --history '$hist/one-$b.db' /Cdrvn.cfg </dev/null >/dev/null 2>&1"
      saved[$b]=$(sqlite3 "$hist/lists-$b.db" 'SELECT count(*) FROM runs' 2>/dev/null || echo '?')
      : >"$hist/lists-$b.times"
      : >"$hist/one-$b.times"
      : >"$hist/lists-plain-$b.times"
      lists_builds+=("$b")
    done
    for ((round = 0; round <= history_runs; round++)); do
      for b in "${lists_builds[@]}"; do
        t=$(once_us "cd '$work/random' && '${build_drvn[$b]}' --lists nightly-$b.toml </dev/null >/dev/null 2>&1")
        o=$(once_us "cd '$work/random' && '${build_drvn[$b]}' --history '$hist/one-$b.db' /Cdrvn.cfg </dev/null >/dev/null 2>&1")
        p=$(once_us "cd '$work/random' && '${build_drvn[$b]}' /Cdrvn.cfg </dev/null >/dev/null 2>&1")
        if [ "$round" -gt 0 ]; then
          echo "$t" >>"$hist/lists-$b.times"
          echo "$o" >>"$hist/one-$b.times"
          echo "$p" >>"$hist/lists-plain-$b.times"
        fi
      done
    done
    for b in "${lists_builds[@]}"; do
      lists_ms=$(median_of <"$hist/lists-$b.times")
      one_ms=$(median_of <"$hist/one-$b.times")
      lists_plain_ms=$(median_of <"$hist/lists-plain-$b.times")
      lists_one=$(ratio "$lists_ms" "$one_ms")
      lists_plain=$(ratio "$lists_ms" "$lists_plain_ms")
      stored=$(sqlite3 "$hist/lists-$b.db" 'SELECT count(*) FROM runs' 2>/dev/null || echo '?')
      label=""
      [ "${#builds[@]}" -eq 1 ] || label=", $b"
      printf '  three lists (all-time, since 7, new 14), one scan%s %10s ms   runs stored %s -> %s in %s runs\n' \
        "$label" "$lists_ms" "${saved[$b]}" "$stored" "$((history_runs + 1))"
      printf '  one list with --history%s                           %10s ms   lists/one   %5s  target <= 1.15  %s\n' \
        "$label" "$one_ms" "$lists_one" "$(verdict "$lists_one" 1.15)"
      printf '  one plain list%s                                    %10s ms   lists/plain %5s\n' \
        "$label" "$lists_plain_ms" "$lists_plain"
    done
  else
    echo "  three lists: skipped, this drvn has no --lists"
  fi
fi
