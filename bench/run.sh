#!/usr/bin/env bash
# The kelvo2bin benchmark: kelvo2bin against the machine's floor for reading
# its input (cat and wc -l), on the same generated logs, in one run.
#
#   bench/run.sh [--sizes small|full] [--exe PATH] [--ref-exe PATH]
#                [--loggen PATH] [--runstat PATH] [--workdir DIR]
#                [--runs N] [--budget SECONDS] [--seed S] [--keep]
#                [--only realistic]
#
#   --sizes small  (default) a 10 MB realistic set (10 thousand sessions) and
#                  scaling at 10 and 100 thousand sessions, a pathological
#                  session of 20 thousand lines, the sort adversary; well
#                  under a minute.
#   --sizes full   the 1 GB realistic set (1 million sessions), scaling at
#                  100 thousand, 1 million and 10 million sessions, and the
#                  pathological session of 200 thousand lines, the sort
#                  adversary. Needs about
#                  11 GB of free disk at a time and a few minutes to an hour,
#                  depending on the converter.
#   --exe          the converter (default build/converter/kelvo2bin).
#   --ref-exe      another build of the converter, run once per case; its
#                  binary log and console text (less the elapsed-time line)
#                  must match the measured one's: OK or DIFF per case.
#   --loggen, --runstat
#                  the benchmark's generator and timer (default
#                  build/bench/loggen and build/bench/runstat; compiled from
#                  bench/*.cpp into the work directory when missing there).
#   --workdir      where the work directory is made (default: the system's
#                  temporary directory). It is removed at the end unless
#                  --keep is given.
#   --runs         timed runs per command (default 5); the median counts.
#                  A command whose runs take more than --budget seconds in
#                  all (default 60) stops after 3 runs.
#   --seed         the generator's seed (default 1).
#   --only realistic
#                  only the realistic set of the size, in both layouts, and
#                  its thread curve: no other scaling point, no pathological
#                  session, no sort adversary.
#
# The realistic set, in each layout, is also run with KELVO_THREADS = 1, 2,
# 4, 8 and unset (every processor the process may use), each beside wc -l,
# and with KELVO_THREADS=2 pinned to two processors by taskset beside wc -l
# pinned the same way: the thread curve. Every setting's binary log and
# console text must match the one-thread run's, byte for byte.
#
# The sort adversary, in both sizes, is one log of 300 thousand sessions
# whose start times go up by even seconds and then down by odd ones: the
# records come out of order with no two alike, the shape that a quicksort
# around the middle item can only peel one by one.
#
# Every size is run in two layouts of the same sessions: one log, and many
# logs of a thousand sessions each. Each case: the logs are generated, flushed
# to disk and read once into the page cache; then cat, wc -l and kelvo2bin
# run on the same files. The benchmark prints figures and checks that the
# output is the same where that is cheap; it asserts nothing about time,
# since the machines it runs on are shared and noisy. Its exit code is 0
# unless a command failed or an output check found a difference.
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}

die() {
  echo "run.sh: $*" >&2
  exit 2
}

absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

sizes=small exe="" ref="" loggen="" runstat="" workdir="" runs=5 budget=60 seed=1 keep=0 only=
while (($# > 0)); do
  case $1 in
    --sizes | --exe | --ref-exe | --loggen | --runstat | --workdir | --runs | --budget | --seed | --only)
      (($# >= 2)) || die "$1 wants a value"
      case $1 in
        --sizes) sizes=$2 ;;
        --exe) exe=$(absolute "$2") ;;
        --ref-exe) ref=$(absolute "$2") ;;
        --loggen) loggen=$(absolute "$2") ;;
        --runstat) runstat=$(absolute "$2") ;;
        --workdir) workdir=$(absolute "$2") ;;
        --runs) runs=$2 ;;
        --budget) budget=$2 ;;
        --seed) seed=$2 ;;
        --only) only=$2 ;;
      esac
      shift 2
      ;;
    --keep) keep=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "run.sh: unknown argument '$1'" >&2; usage 2 ;;
  esac
done

case $sizes in
  small)
    points=(10000 100000) set_point=10000 patho_lines=20000 set_name="10 MB set"
    ;;
  full)
    points=(100000 1000000 10000000) set_point=1000000 patho_lines=200000 set_name="1 GB set"
    ;;
  *) die "--sizes is small or full" ;;
esac
case $only in
  "") ;;
  realistic) points=("$set_point") ;;
  *) die "--only is realistic" ;;
esac
per_log=1000
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive number"
[[ $budget =~ ^[1-9][0-9]*$ ]] || die "--budget wants a positive number of seconds"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed wants a number"

exe=${exe:-$root/build/converter/kelvo2bin}
[[ -x $exe ]] || die "no converter at $exe (build it, or give --exe)"
[[ -z $ref || -x $ref ]] || die "no reference converter at $ref"

# ------------------------------------------------------------ work directory

if [[ -n $workdir ]]; then
  mkdir -p -- "$workdir"
  work=$(mktemp -d "$workdir/kelvo-bench.XXXXXX")
else
  work=$(mktemp -d -t kelvo-bench.XXXXXX)
fi
cleanup() {
  if ((keep)); then
    echo "run.sh: the work directory stays: $work" >&2
  else
    rm -rf -- "$work"
  fi
}
trap cleanup EXIT

# The converter looks for its switches in every argument, letter case aside:
# a path that holds one would change the run.
case ${work^^} in
  */USEUTC* | */SHOWCOUNT*) die "the work directory's path holds a converter switch: $work" ;;
esac

# The generator and the timer: the build's, or compiled here.
tool() {
  local name=$1 given=$2
  if [[ -n $given ]]; then
    [[ -x $given ]] || die "no $name at $given"
    printf '%s\n' "$given"
    return
  fi
  if [[ -x $root/build/bench/$name ]]; then
    printf '%s\n' "$root/build/bench/$name"
    return
  fi
  mkdir -p -- "$work/tools"
  echo ".. compiling bench/$name.cpp" >&2
  "${CXX:-c++}" -std=c++20 -O2 -I "$root" -o "$work/tools/$name" "$here/$name.cpp" ||
    die "cannot compile bench/$name.cpp"
  printf '%s\n' "$work/tools/$name"
}
loggen=$(tool loggen "$loggen")
runstat=$(tool runstat "$runstat")

note() { echo ".. $*" >&2; }

digest() {
  if command -v sha256sum >/dev/null; then
    sha256sum | cut -c1-16
  else
    cksum | awk '{printf "%016x\n", $1}'
  fi
}

flush_to_disk() {
  sync -f "$1" 2>/dev/null || sync
}

free_kib() { df -Pk -- "$1" | awk 'NR == 2 { print $4 }'; }
mem_kib() { awk '/^MemTotal:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0; }

label() { # sessions -> 10k, 1M, ...
  local n=$1
  if ((n >= 1000000 && n % 1000000 == 0)); then
    echo "$((n / 1000000))M"
  elif ((n >= 1000 && n % 1000 == 0)); then
    echo "$((n / 1000))k"
  else
    echo "$n"
  fi
}

# ------------------------------------------------------------ header

git_rev=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "-")
if [[ $git_rev != - ]] && ! git -C "$root" diff --quiet HEAD 2>/dev/null; then
  git_rev="$git_rev (with local changes)"
fi
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)

echo "kelvo2bin benchmark, sizes $sizes, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "  machine:   ${cpu:-unknown CPU}, $(nproc 2>/dev/null || echo '?') CPUs, $(($(mem_kib) / 1024)) MiB, $(uname -sr)"
echo "  converter: $exe (sha256 $(digest <"$exe"), tree $git_rev)"
[[ -z $ref ]] || echo "  reference: $ref (sha256 $(digest <"$ref"))"
echo "  runs:      the median of $runs runs per command (only 3 once a command's runs took ${budget} s), warm page cache, seed $seed"

# The converter's own footprint, with a log of one session: taken off the
# peak before the rest is shared out per session. Its read buffer holds a
# chunk of a log at a time: as much as the largest log, up to its usual size,
# which a log of 4 MB of lines of no session shows. That is taken off too.
mkdir -p -- "$work/base" "$work/buffer/logs"
"$loggen" --sessions 1 --seed "$seed" --out "$work/base/logs" >/dev/null
base_line=$("$runstat" --runs 3 --stdout "$work/base/console.txt" -- \
  "$exe" "$work/base/logs/*.log" "$work/base/out.bin") ||
  die "the converter fails on a log of one session"
read -r _ _ _ base_kib _ self_kib <<<"$base_line"
{ yes $'  09 Nov 2003 10:00:00 A line of no session\r' || true; } | head -c 4000000 >"$work/buffer/logs/a.log"
buffer_line=$("$runstat" --runs 3 --stdout "$work/buffer/console.txt" -- \
  "$exe" "$work/buffer/logs/*.log" "$work/buffer/out.bin") ||
  die "the converter fails on a log of no session"
read -r _ _ _ buffer_kib _ _ <<<"$buffer_line"
buffer_kib=$((buffer_kib > base_kib ? buffer_kib - base_kib : 0))
echo "  footprint: kelvo2bin on a one-session log peaks at $((base_kib)) KiB (the timer itself: $self_kib KiB);"
echo "             its read buffer, on a log of 4 MB, adds $buffer_kib KiB"
echo

printf '%-18s %5s %8s %9s %9s %8s %8s %9s %6s %7s %10s %7s %8s %7s\n' \
  case logs "MB" sessions stored "cat s" "wc -l s" "kelvo s" "x wc" "MB/s" "sessions/s" "us/sess" "peak MB" "B/sess"

# ------------------------------------------------------------ one case

declare -A R       # results by "case,field"
cases=()           # in the order run
failures=0

# run_case NAME DIR KEPT: measures cat, wc -l and kelvo2bin on DIR/*.log.
run_case() {
  local name=$1 dir=$2 kept=$3
  local -a files
  local sizes_out total largest nfiles
  cases+=("$name")
  R[$name,kept]=$kept

  flush_to_disk "$dir"
  pushd -- "$dir" >/dev/null
  files=(*.log)
  nfiles=${#files[@]}
  sizes_out=$(wc -c -- "${files[@]}" | awk '$2 != "total" { s += $1; if ($1 > m) m = $1 } END { printf "%.0f %.0f\n", s, m }')
  read -r total largest <<<"$sizes_out"
  R[$name,logs]=$nfiles R[$name,bytes]=$total R[$name,largest]=$largest
  if ((total / 1024 > $(mem_kib) * 8 / 10)); then
    note "$name: the logs hardly fit in memory; the page cache cannot hold them all"
  fi

  note "$name: warming the page cache, then cat, wc -l and kelvo2bin"
  cat -- "${files[@]}" >/dev/null
  local med rest
  read -r med rest < <("$runstat" --runs "$runs" --budget "$budget" -- cat -- "${files[@]}")
  R[$name,cat]=$med
  read -r med rest < <("$runstat" --runs "$runs" --budget "$budget" --stdout "$work/wc.out" -- \
    wc -l -- "${files[@]}")
  R[$name,wc]=$med
  R[$name,lines]=$(tail -n 1 "$work/wc.out" | awk '{ print $1 }')
  popd >/dev/null

  local out="$work/bin/$name.bin" console="$work/bin/$name.console"
  mkdir -p -- "$work/bin"
  local line
  if line=$("$runstat" --runs "$runs" --budget "$budget" --stdout "$console" -- \
    "$exe" "$dir/*.log" "$out"); then
    local kib n
    read -r med _ _ kib n _ <<<"$line"
    R[$name,kelvo]=$med R[$name,kib]=$kib R[$name,runs]=$n
    R[$name,stored]=$(($(wc -c <"$out") / 28))
    R[$name,bin]=$(digest <"$out")
    R[$name,con]=$(sed '/^Wasted time: /d' "$console" | digest)
  else
    R[$name,kelvo]=FAILED
    failures=$((failures + 1))
  fi

  R[$name,ref]=-
  if [[ -n $ref && ${R[$name,kelvo]} != FAILED ]]; then
    note "$name: the reference converter, once"
    if "$runstat" --runs 1 --stdout "$out.ref.console" -- "$ref" "$dir/*.log" "$out.ref" >/dev/null &&
      cmp -s -- "$out" "$out.ref" &&
      cmp -s <(sed '/^Wasted time: /d' "$console") <(sed '/^Wasted time: /d' "$out.ref.console"); then
      R[$name,ref]=OK
    else
      R[$name,ref]=DIFF
      failures=$((failures + 1))
    fi
    rm -f -- "$out.ref"
  fi
  print_row "$name"
}

print_row() {
  local n=$1
  if [[ ${R[$n,kelvo]} == FAILED ]]; then
    printf '%-18s %5s %8.1f %9s %9s %8.4f %8.4f %9s\n' "$n" "${R[$n,logs]}" \
      "$(awk -v b="${R[$n,bytes]}" 'BEGIN { print b / 1e6 }')" "${R[$n,sessions]}" - \
      "${R[$n,cat]}" "${R[$n,wc]}" FAILED
    return
  fi
  awk -v name="$n" -v logs="${R[$n,logs]}" -v bytes="${R[$n,bytes]}" -v largest="${R[$n,largest]}" \
    -v buffer="$buffer_kib" -v sessions="${R[$n,sessions]}" -v stored="${R[$n,stored]}" -v cat="${R[$n,cat]}" \
    -v wc="${R[$n,wc]}" -v kv="${R[$n,kelvo]}" -v kib="${R[$n,kib]}" -v base="$base_kib" 'BEGIN {
      mb = bytes / 1e6
      extra = kib * 1024 - base * 1024 - (largest < buffer * 1024 ? largest : buffer * 1024)
      per = stored > 0 ? sprintf(extra / stored < 1e5 ? "%7.1f" : "%7.3g", extra / stored) : "      -"
      us = kv * 1e6 / sessions
      ustext = us < 1000 ? sprintf("%7.3f", us) : sprintf("%7.3g", us)
      printf "%-18s %5.0f %8.1f %9.0f %9.0f %8.4f %8.4f %9.4f %6.2f %7.1f %10.0f %s %8.1f %s\n",
        name, logs, mb, sessions, stored, cat, wc, kv, kv / wc, mb / kv, sessions / kv,
        ustext, kib * 1024 / 1e6, per }'
}

# ------------------------------------------------------------ the thread curve

cpus=$(nproc 2>/dev/null || echo 1)
curve_settings=(1 2 4 8 all)
declare -A C   # the curve's figures by "case,setting,field"
curves=()      # the cases that have a curve, in the order run
curve_same=0 curve_diff=0

# list_cpus and pin_cpus.
# shellcheck source=bench/processors.sh
source "$here/processors.sh"

# curve_wc CASE DIR KEY PIN: wc -l's median on DIR/*.log, pinned to the
# processors PIN when PIN is given. The timer is what taskset pins: the
# command it starts inherits the pin, and no exec of taskset is timed.
curve_wc() {
  local name=$1 dir=$2 key=$3 pin=$4 med rest
  local -a files prefix=()
  [[ -z $pin ]] || prefix=(taskset -c "$pin")
  pushd -- "$dir" >/dev/null
  files=(*.log)
  read -r med rest < <(${prefix[@]+"${prefix[@]}"} "$runstat" --runs "$runs" --budget "$budget" -- \
    wc -l -- "${files[@]}")
  popd >/dev/null
  C[$name,$key,s]=$med
}

# curve_point CASE DIR KEY THREADS PIN: kelvo2bin on DIR/*.log with
# KELVO_THREADS=THREADS (unset for "all"), pinned to PIN when given. Its
# binary log and console text (less the time line) are compared with the
# one-thread run's, which is the first.
curve_point() {
  local name=$1 dir=$2 key=$3 threads=$4 pin=$5 line med kib
  local -a prefix=()
  [[ -z $pin ]] || prefix=(taskset -c "$pin")
  local out="$work/curve/$name.$key" first="$work/curve/$name.1"
  mkdir -p -- "$work/curve"
  if line=$(
    if [[ $threads == all ]]; then unset KELVO_THREADS; else export KELVO_THREADS=$threads; fi
    ${prefix[@]+"${prefix[@]}"} "$runstat" --runs "$runs" --budget "$budget" \
      --stdout "$out.console" -- "$exe" "$dir/*.log" "$out.bin"
  ); then
    read -r med _ _ kib _ _ <<<"$line"
    C[$name,$key,s]=$med C[$name,$key,kib]=$kib
    sed '/^Wasted time: /d' "$out.console" >"$out.text"
    if [[ $key == 1 ]]; then
      C[$name,$key,out]=-
    elif cmp -s -- "$out.bin" "$first.bin" && cmp -s -- "$out.text" "$first.text"; then
      C[$name,$key,out]=same
      curve_same=$((curve_same + 1))
    else
      C[$name,$key,out]=DIFF
      curve_diff=$((curve_diff + 1))
    fi
  else
    C[$name,$key,s]=FAILED
    failures=$((failures + 1))
  fi
}

# run_curve CASE DIR: the thread curve on DIR/*.log.
run_curve() {
  local name=$1 dir=$2 t pin
  curves+=("$name")
  note "$name: the thread curve (KELVO_THREADS = ${curve_settings[*]}, and 2 pinned)"
  curve_wc "$name" "$dir" wc ""
  for t in "${curve_settings[@]}"; do
    if [[ $t != all ]] && ((t > cpus)); then
      C[$name,$t,s]=SKIPPED
    else
      curve_point "$name" "$dir" "$t" "$t" ""
    fi
  done
  if ! command -v taskset >/dev/null; then
    C[$name,pin,s]="skipped: no taskset on this machine"
  else
    pin=$(pin_cpus)
    if [[ -z $pin ]]; then
      C[$name,pin,s]="skipped: the process may use fewer than 2 processors"
    else
      C[$name,pin,cpus]=$pin
      curve_wc "$name" "$dir" pinwc "$pin"
      curve_point "$name" "$dir" pin 2 "$pin"
    fi
  fi
  ((keep)) || rm -f -- "$work/curve/$name".*
}

# curve_row CASE KEY THREADS PROCESSORS WCKEY: one line of the curve's table.
curve_row() {
  local n=$1 key=$2 threads=$3 procs=$4 wckey=$5
  local s=${C[$n,$key,s]}
  case $s in
    SKIPPED)
      printf '%-18s %8s  skipped: more threads than the processors this process may use (%s)\n' \
        "$n" "$threads" "$cpus"
      ;;
    skipped:*) printf '%-18s %8s  %s\n' "$n" "$threads" "$s" ;;
    FAILED) printf '%-18s %8s %-11s %9s\n' "$n" "$threads" "$procs" FAILED ;;
    *)
      awk -v n="$n" -v threads="$threads" -v procs="$procs" -v kv="$s" -v wc="${C[$n,$wckey,s]}" \
        -v one="${C[$n,1,s]}" -v kib="${C[$n,$key,kib]}" -v out="${C[$n,$key,out]}" 'BEGIN {
          speedup = (one == "FAILED" || one == "") ? "      -" : sprintf("%7.2f", one / kv)
          printf "%-18s %8s %-11s %9.4f %8.4f %6.2f %s %8.1f %6s\n",
            n, threads, procs, kv, wc, kv / wc, speedup, kib * 1024 / 1e6, out }'
      ;;
  esac
}

print_curves() {
  ((${#curves[@]} > 0)) || return 0
  echo "Thread curve, the $set_name: kelvo2bin with KELVO_THREADS set, each beside wc -l in the same run"
  printf '%-18s %8s %-11s %9s %8s %6s %7s %8s %6s\n' \
    case threads processors "kelvo s" "wc -l s" "x wc" speedup "peak MB" output
  local n t
  for n in "${curves[@]}"; do
    for t in "${curve_settings[@]}"; do
      if [[ $t == all ]]; then
        curve_row "$n" all "unset" "all $cpus" wc
      else
        curve_row "$n" "$t" "$t" "all $cpus" wc
      fi
    done
    curve_row "$n" pin 2 "${C[$n,pin,cpus]:-}" pinwc
  done
  echo "threads = KELVO_THREADS (unset: as many threads as the processors the process may use)."
  echo "processors = those the process may use: all of them, or the two that taskset pins it to,"
  echo "wc -l then pinned the same way. x wc = kelvo2bin's median time / wc -l's; speedup = the"
  echo "one-thread median / this one; peak MB = peak resident set size. output: the binary log and"
  echo "the console text (less its time line) against the one-thread run's, byte for byte."
  echo
}

# ------------------------------------------------------------ the cases

layouts_ok=0 layouts_diff=0
for n in "${points[@]}"; do
  tag=$(label "$n")
  need_kib=$((n * 11 / 10 + n / 30 + 1048576))
  if (($(free_kib "$work") < need_kib)); then
    note "skipping $tag sessions: $((need_kib / 1048576)) GiB of disk needed, $(($(free_kib "$work") / 1048576)) GiB free"
    continue
  fi
  many=$(((n + per_log - 1) / per_log))
  for layout in one many; do
    if [[ $layout == one ]]; then k=1; else k=$many; fi
    [[ $layout == many && $many -eq 1 ]] && continue
    name="$tag x$k"
    dir="$work/logs"
    rm -rf -- "$dir"
    note "$name: generating $n sessions in $k log(s)"
    gen=$("$loggen" --sessions "$n" --seed "$seed" --logs "$k" --out "$dir")
    kept=$(sed -n 's/.* kept=\([0-9]*\).*/\1/p' <<<"$gen")
    R[$name,sessions]=$n
    run_case "$name" "$dir" "$kept"
    ((n != set_point)) || run_curve "$name" "$dir"
    if ((keep)); then mv -- "$dir" "$work/logs-${tag}-x$k"; else rm -rf -- "$dir"; fi
  done
  one="$tag x1" other="$tag x$many"
  ((many > 1)) || continue
  if [[ ${R[$one,kelvo]} != FAILED && ${R[$other,kelvo]} != FAILED ]] &&
    cmp -s -- "$work/bin/$one.bin" "$work/bin/$other.bin"; then
    R[$tag,layouts]=OK
    layouts_ok=$((layouts_ok + 1))
  else
    R[$tag,layouts]=DIFF
    layouts_diff=$((layouts_diff + 1))
  fi
done

patho="pathological"
adversary="sort adversary"
adversary_sessions=300000
if [[ -z $only ]]; then
  dir="$work/logs"
  rm -rf -- "$dir"
  note "$patho: generating one open session of $patho_lines lines"
  "$loggen" --pathological --lines "$patho_lines" --seed "$seed" --out "$dir" >/dev/null
  R[$patho,sessions]=1
  run_case "$patho" "$dir" 1
  if ((keep)); then mv -- "$dir" "$work/logs-pathological"; else rm -rf -- "$dir"; fi

  rm -rf -- "$dir"
  note "$adversary: generating $adversary_sessions sessions out of order"
  "$loggen" --sort-adversary --sessions "$adversary_sessions" --out "$dir" >/dev/null
  R[$adversary,sessions]=$adversary_sessions
  run_case "$adversary" "$dir" "$adversary_sessions"
  if ((keep)); then mv -- "$dir" "$work/logs-sort-adversary"; else rm -rf -- "$dir"; fi
fi

# ------------------------------------------------------------ output checks

echo
echo "MB are 10^6 bytes. x wc = kelvo2bin's median time / wc -l's. MB/s, sessions/s and us/sess are"
echo "kelvo2bin's, over the sessions in the logs. peak MB = kelvo2bin's peak resident set size."
echo "B/sess = (peak RSS - footprint - read buffer) / stored sessions, the read buffer being the"
echo "largest log up to the buffer's usual size: the memory beyond the converter's own and the chunk"
echo "of a log it holds (a log is read a chunk at a time, never mapped), per stored record;"
echo "for the pathological case it is the one session's whole share, its lines included."
echo
printf '%-18s %10s %9s %8s %9s %9s %6s %-16s %-16s %4s\n' \
  case lines "lines/s." "bytes/s." stored expected count "binary log" "console text" ref
count_diff=0
for n in "${cases[@]}"; do
  [[ ${R[$n,kelvo]} == FAILED ]] && continue
  count=OK
  if [[ ${R[$n,stored]} != "${R[$n,kept]}" ]]; then count=DIFF; count_diff=$((count_diff + 1)); fi
  awk -v n="$n" -v lines="${R[$n,lines]}" -v s="${R[$n,sessions]}" -v b="${R[$n,bytes]}" \
    -v stored="${R[$n,stored]}" -v kept="${R[$n,kept]}" -v count="$count" -v bin="${R[$n,bin]}" \
    -v con="${R[$n,con]}" -v ref="${R[$n,ref]}" 'BEGIN {
      printf "%-18s %10.0f %9.1f %8.0f %9.0f %9.0f %6s %-16s %-16s %4s\n",
        n, lines, lines / s, b / s, stored, kept, count, bin, con, ref }'
done
echo "expected = the sessions the generator wrote that keep their record (it drops about 5%)."
echo "binary log, console text = the start of their SHA-256 (the console text less its time line);"
echo "the same seed gives the same logs, so a faster converter must show the same digests."
echo

print_curves

# ------------------------------------------------------------ against the targets

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "FAILED" || b == "FAILED" || b == 0) print "-"; else printf "%.2f", a / b }'; }

set_tag=$(label "$set_point")
set_many=$(((set_point + per_log - 1) / per_log))
small_tag=$(label "${points[0]}")
small_many=$(((points[0] + per_log - 1) / per_log))
big_tag=""
for n in "${points[@]}"; do
  [[ -n ${R[$(label "$n") x1,kelvo]:-} ]] && big_tag=$(label "$n") big_many=$(((n + per_log - 1) / per_log))
done

echo "Against the targets (figures only, nothing is asserted):"
if [[ -n ${R[$set_tag x1,kelvo]:-} ]]; then
  printf '  %-58s %7s   (target: at most 3)\n' "x wc -l, $set_name ($set_tag sessions), one log:" \
    "$(ratio "${R[$set_tag x1,kelvo]}" "${R[$set_tag x1,wc]}")"
  printf '  %-58s %7s\n' "x wc -l, $set_name, $set_many logs:" \
    "$(ratio "${R[$set_tag x$set_many,kelvo]:-}" "${R[$set_tag x$set_many,wc]:-}")"
fi
if [[ -n $big_tag && $big_tag != "$small_tag" ]]; then
  us() { awk -v t="$1" -v s="$2" 'BEGIN { if (t == "" || t == "FAILED") print ""; else print t / s }'; }
  for layout in one many; do
    if [[ $layout == one ]]; then a="$big_tag x1" b="$small_tag x1"; else a="$big_tag x$big_many" b="$small_tag x$small_many"; fi
    if [[ $layout == one ]]; then what="one log"; else what="many logs"; fi
    printf '  %-58s %7s%s\n' "time per session, $big_tag / $small_tag sessions, $what:" \
      "$(ratio "$(us "${R[$a,kelvo]:-}" "${R[$a,sessions]:-1}")" "$(us "${R[$b,kelvo]:-}" "${R[$b,sessions]:-1}")")" \
      "$([[ $layout == one ]] && echo '   (target: at most 1.25)')"
  done
fi
worst=$(for n in "${cases[@]}"; do
  [[ $n == "$patho" || $n == "$adversary" || ${R[$n,kelvo]} == FAILED ]] && continue
  awk -v k="${R[$n,kib]}" -v b="$base_kib" -v l="${R[$n,largest]}" -v r="$buffer_kib" \
    -v s="${R[$n,stored]}" -v n="$n" 'BEGIN {
      if (s > 0) printf "%.1f %s\n", (k * 1024 - b * 1024 - (l < r * 1024 ? l : r * 1024)) / s, n }'
done | sort -n | tail -n 1)
if [[ -n $worst ]]; then
  printf '  %-58s %7s   (target: at most 48)\n' "memory, most B/sess of the realistic cases (${worst#* }):" "${worst%% *}"
fi
if [[ -n ${R[$set_tag x1,kib]:-} && ${R[$set_tag x1,kelvo]} != FAILED ]]; then
  printf '  %-58s %7.1f   (target: at most 128)\n' "peak resident MB, $set_name, one log:" \
    "$(awk -v k="${R[$set_tag x1,kib]}" 'BEGIN { print k * 1024 / 1e6 }')"
fi
if [[ -n ${R[$set_tag x1,kelvo]:-} && ${R[$patho,kelvo]:-FAILED} != FAILED ]]; then
  printf '  %-58s %7s   (target: at most 5)\n' "pathological session, s/MB / the $set_name's s/MB:" \
    "$(awk -v pt="${R[$patho,kelvo]}" -v pb="${R[$patho,bytes]}" -v st="${R[$set_tag x1,kelvo]}" \
      -v sb="${R[$set_tag x1,bytes]}" 'BEGIN { printf "%.2f", (pt / pb) / (st / sb) }')"
fi
if [[ ${R[$adversary,kelvo]:-FAILED} != FAILED ]]; then
  printf '  %-58s %7.3f   (target: under 1)\n' "sort adversary, $adversary_sessions sessions, seconds:" \
    "${R[$adversary,kelvo]}"
fi
# curve_ratio CASE KEY WCKEY: kelvo2bin's median with one setting over wc -l's.
curve_ratio() {
  case ${C[$1,$2,s]:-} in
    "" | FAILED | SKIPPED | skipped:*) echo - ;;
    *) ratio "${C[$1,$2,s]}" "${C[$1,$3,s]}" ;;
  esac
}
for n in "${curves[@]}"; do
  if [[ $n == *x1 ]]; then what="one log"; else what="${R[$n,logs]} logs"; fi
  printf '  %-58s %7s   (target: at most 1.0)\n' "x wc -l, $set_name, $what, threads unset:" \
    "$(curve_ratio "$n" all wc)"
  printf '  %-58s %7s   (target: at most 3.5)\n' "x wc -l, $set_name, $what, 2 threads on 2 processors:" \
    "$(curve_ratio "$n" pin pinwc)"
  speedup=-
  if [[ ${C[$n,1,s]} != FAILED && ${C[$n,8,s]} != FAILED && ${C[$n,8,s]} != SKIPPED ]]; then
    speedup=$(ratio "${C[$n,1,s]}" "${C[$n,8,s]}")
  fi
  printf '  %-58s %7s   (target: at least 6)\n' "speedup, 1 to 8 threads, $set_name, $what:" "$speedup"
done
identical="one log = many logs: "
if ((layouts_diff == 0 && layouts_ok > 0)); then identical+="OK"; else identical+="DIFF"; fi
identical+=" ($layouts_ok of $((layouts_ok + layouts_diff)) sizes); records = expected: "
if ((count_diff == 0)); then identical+="OK"; else identical+="DIFF ($count_diff cases)"; fi
if [[ -n $ref ]]; then
  ref_diff=0
  for n in "${cases[@]}"; do [[ ${R[$n,ref]} == OK ]] || ref_diff=$((ref_diff + 1)); done
  if ((ref_diff == 0)); then identical+="; reference: OK"; else identical+="; reference: DIFF ($ref_diff cases)"; fi
else
  identical+="; reference: not run (--ref-exe)"
fi
if ((${#curves[@]} > 0)); then
  identical+="; every thread setting = one thread: "
  if ((curve_diff == 0)); then identical+="OK"; else identical+="DIFF"; fi
  identical+=" ($curve_same of $((curve_same + curve_diff)) runs)"
fi
echo "  identical output: $identical"

if ((failures > 0 || layouts_diff > 0 || count_diff > 0 || curve_diff > 0)); then
  exit 1
fi
