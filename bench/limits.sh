#!/usr/bin/env bash
# kelvo2bin under the limits of its process: the address space (ulimit -v)
# and the open files (ulimit -n). Each setting of KELVO_THREADS runs several
# times under the limit, beside wc -l under the same limit on the same files;
# it prints how many runs succeeded, their median time and peak memory, and
# whether every binary log and console text (less its time line) is the one
# of a one-thread run without the limit, byte for byte. Then it looks for
# the smallest address space, in steps of 1 MiB, under which one thread and
# the default threads each convert a log, by bisection, and runs each
# setting several times at that limit and 1 MiB below it: the bisection
# takes it that a run that succeeds under a limit succeeds under any larger
# one, which a run on threads need not do, and those runs show where it does
# not. Every limit is set in a subshell of the run, never on the script.
#
#   bench/limits.sh [--sizes small|full] [--exe PATH] [--runstat PATH]
#                   [--loggen PATH] [--workdir DIR] [--runs N] [--seed S]
#                   [--keep]
#
#   --sizes small  (default) 4 logs of 10 MB under ulimit -v 500000 (KiB),
#                  16 logs of 1 MB under ulimit -n 16, the smallest address
#                  space for a log of 10 MB; some seconds.
#   --sizes full   4 logs of 250 MB under ulimit -v 500000, 16 logs of 64 MB
#                  under ulimit -n 16, the smallest address space for a log
#                  of 10 MB and for one of 1 GB; needs about 1.2 GB of disk
#                  at a time, some minutes.
#   --runs         runs per setting under a limit (default 5).
#   --seed         the generator's seed (default 1).
#   --keep         keep the work directory.
#
# The settings: KELVO_THREADS=1 and unset (every processor) under both
# limits, and KELVO_THREADS=64 under the open-file limit too. A run that
# fails under a fixed limit, or an output that differs from one thread's,
# makes the exit code 1; the smallest address spaces are figures only.
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}
die() {
  echo "limits.sh: $*" >&2
  exit 2
}

sizes=small exe="" runstat="" loggen="" workdir="" runs=5 seed=1 keep=0
while (($# > 0)); do
  case $1 in
    --sizes | --exe | --runstat | --loggen | --workdir | --runs | --seed)
      (($# >= 2)) || die "$1 wants a value"
      case $1 in
        --sizes) sizes=$2 ;;
        --exe) exe=$2 ;;
        --runstat) runstat=$2 ;;
        --loggen) loggen=$2 ;;
        --workdir) workdir=$2 ;;
        --runs) runs=$2 ;;
        --seed) seed=$2 ;;
      esac
      shift 2
      ;;
    --keep) keep=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "limits.sh: unknown argument '$1'" >&2; usage 2 ;;
  esac
done
# The cases: sessions and logs under each fixed limit, and the sessions of
# the one log whose smallest address space is looked for (a thousand
# sessions are about 1 MB).
case $sizes in
  small) as_sessions=40000 fd_sessions=16000 smallest=(10000) ;;
  full) as_sessions=1000000 fd_sessions=1000000 smallest=(10000 1000000) ;;
  *) die "--sizes is small or full" ;;
esac
as_logs=4 as_limit=500000 fd_logs=16 fd_limit=16
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive number"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed wants a number"
exe=${exe:-$root/build/converter/kelvo2bin}
runstat=${runstat:-$root/build/bench/runstat}
loggen=${loggen:-$root/build/bench/loggen}
# Absolute, since the timer runs some commands from the logs' directory.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
exe=$(absolute "$exe") runstat=$(absolute "$runstat") loggen=$(absolute "$loggen")
for tool in "$exe" "$runstat" "$loggen"; do [[ -x $tool ]] || die "no $tool (build it first)"; done

if [[ -n $workdir ]]; then
  mkdir -p -- "$workdir"
  work=$(mktemp -d "$workdir/kelvo-limits.XXXXXX")
else
  work=$(mktemp -d -t kelvo-limits.XXXXXX)
fi
cleanup() { if ((keep)); then echo "limits.sh: the work directory stays: $work" >&2; else rm -rf -- "$work"; fi; }
trap cleanup EXIT
note() { echo ".. $*" >&2; }
# The converter looks for its switches in every argument, letter case aside.
case ${work^^} in
  */USEUTC* | */SHOWCOUNT*) die "the work directory's path holds a converter switch: $work" ;;
esac
dir="$work/logs"

# limited OPTION VALUE THREADS COMMAND...: COMMAND under ulimit OPTION VALUE
# with KELVO_THREADS=THREADS ("all": unset), in a subshell of its own.
limited() {
  local option=$1 value=$2 threads=$3
  shift 3
  (
    ulimit "$option" "$value" || exit 125
    if [[ $threads == all ]]; then unset KELVO_THREADS; else export KELVO_THREADS=$threads; fi
    exec "$@"
  )
}

# generate SESSIONS LOGS: the logs in $dir, flushed and read into the page
# cache; the one-thread run without a limit into $work/ref.bin and .text.
generate() {
  rm -rf -- "$dir"
  note "generating $1 sessions in $2 log(s)"
  "$loggen" --sessions "$1" --seed "$seed" --logs "$2" --out "$dir" >/dev/null
  sync -f "$dir" 2>/dev/null || sync
  cat -- "$dir"/*.log >/dev/null
  bytes=$(cat -- "$dir"/*.log | wc -c)
  if ! env KELVO_THREADS=1 "$runstat" --runs 1 --stdout "$work/ref.console" -- \
    "$exe" "$dir/*.log" "$work/ref.bin" >/dev/null; then
    die "the converter fails on one thread without a limit"
  fi
  sed '/^Wasted time: /d' "$work/ref.console" >"$work/ref.text"
}

# A run that threads cannot finish for want of memory is made again on one
# thread after this line; what it printed of the first try stands before it.
again_line='Out of memory with threads: the logs are read again on one thread'

# same_as_ref KEY: whether $work/KEY.bin and .console are the reference's.
# Of a run made again on one thread (again=1 after), the console is compared
# from the line after the notice on, with as many of the reference's last
# lines.
same_as_ref() {
  again=0
  cmp -s -- "$work/$1.bin" "$work/ref.bin" || return 1
  if ! grep -a -q "^$again_line" "$work/$1.console"; then
    cmp -s <(sed '/^Wasted time: /d' "$work/$1.console") "$work/ref.text"
    return
  fi
  again=1
  sed "1,/^$again_line/d; /^Wasted time: /d" "$work/$1.console" >"$work/$1.after"
  cmp -s -- "$work/$1.after" <(tail -n "$(wc -l <"$work/$1.after")" "$work/ref.text")
}

# failure_of KEY: what a failed run said: the converter's error line, or
# else the first line on standard error.
failure_of() {
  local said
  said=$(tr -d '\r' <"$work/$1.console" 2>/dev/null | grep -a -m 1 'Error' || true)
  [[ -n $said ]] || said=$(head -n 1 "$work/$1.err" 2>/dev/null || true)
  printf '%s\n' "${said:-no message}"
}

failures=0 diffs=0
rows=()

# under OPTION VALUE CASE THREADS...: wc -l, then every threads setting
# $runs times, one run at a time, under the limit; a row per setting.
under() {
  local option=$1 value=$2 name=$3 t i line wc ok times kib key out n first s k
  shift 3
  read -r wc _ < <(cd "$dir" && limited "$option" "$value" all "$runstat" --runs "$runs" -- wc -l -- *.log) ||
    wc=FAILED
  for t in "$@"; do
    note "$name: KELVO_THREADS=${t/all/unset}, $runs runs under ulimit $option $value"
    ok=0 n=0 times="" kib=0 out=same first="" agains=0
    for ((i = 0; i < runs; i++)); do
      key="run"
      rm -f -- "$work/$key.bin" "$work/$key.console"
      if line=$(limited "$option" "$value" "$t" "$runstat" --runs 1 --stdout "$work/$key.console" -- \
        "$exe" "$dir/*.log" "$work/$key.bin" 2>"$work/$key.err"); then
        ok=$((ok + 1))
        read -r s _ _ k _ <<<"$line"
        times+="$s "
        ((k > kib)) && kib=$k
        if ! same_as_ref "$key"; then
          n=$((n + 1))
          out="DIFF ($n)"
        fi
        agains=$((agains + again))
      else
        failures=$((failures + 1))
        [[ -n $first ]] || first=$(failure_of "$key")
      fi
    done
    ((n == 0)) || diffs=$((diffs + 1))
    ((ok > 0)) || out=-
    rows+=("$(tr ' ' '\n' <<<"$times" | sort -g | awk -v name="$name" -v lim="ulimit $option $value" \
      -v t="${t/all/unset}" -v ok="$ok" -v runs="$runs" -v wc="$wc" -v kib="$kib" -v out="$out" \
      -v first="$first" -v again="$agains" '
      NF { v[++n] = $1 }
      END {
        med = n == 0 ? "" : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
        ks = n == 0 ? "-" : sprintf("%.4f", med)
        xw = (n == 0 || wc == "FAILED") ? "-" : sprintf("%.2f", med / wc)
        pk = n == 0 ? "-" : sprintf("%.1f", kib * 1024 / 1e6)
        line = sprintf("%-20s %-17s %7s %5s %5s %8s %8s %6s %8s %-8s %s", name, lim, t, ok "/" runs, again, ks,
          wc == "FAILED" ? wc : sprintf("%.4f", wc), xw, pk, out, first == "" ? "" : "first failure: " first)
        sub(/ +$/, "", line)
        print line
      }')")
  done
}

mb() { awk -v b="$1" 'BEGIN { printf "%.0f", b / 1e6 }'; }

generate "$as_sessions" "$as_logs"
under -v "$as_limit" "$as_logs logs, $(mb "$bytes") MB" 1 all
generate "$fd_sessions" "$fd_logs"
under -n "$fd_limit" "$fd_logs logs, $(mb "$bytes") MB" 1 all 64

# probe MIB THREADS: whether one run succeeds under ulimit -v MIB * 1024.
probe() {
  probes=$((probes + 1))
  limited -v $(($1 * 1024)) "$2" "$exe" "$dir/*.log" "$work/probe.bin" >/dev/null 2>&1
}

# at MIB THREADS: how many of $runs runs succeed under ulimit -v MIB * 1024,
# into count; a run whose output is not the reference's counts in diffs.
at() {
  local i
  count=0 at_again=0
  for ((i = 0; i < runs; i++)); do
    rm -f -- "$work/at.bin" "$work/at.console"
    if limited -v $(($1 * 1024)) "$2" "$exe" "$dir/*.log" "$work/at.bin" >"$work/at.console" 2>/dev/null; then
      count=$((count + 1))
      if ! same_as_ref at; then
        diffs=$((diffs + 1))
        at_diff=DIFF
      fi
      at_again=$((at_again + again))
    fi
  done
}

least=()
declare -A NEED
for n in "${smallest[@]}"; do
  generate "$n" 1
  name="1 log, $(mb "$bytes") MB"
  read -r _ _ _ free_kib _ < <(env KELVO_THREADS=1 "$runstat" --runs 1 -- "$exe" "$dir/*.log" "$work/free.bin")
  for t in 1 all; do
    note "$name: the smallest address space for KELVO_THREADS=${t/all/unset}"
    probes=0 lo=0 hi=64
    # Up by doubling until a run succeeds (up to 64 GiB), then halve the gap.
    while ! probe "$hi" "$t"; do
      lo=$hi hi=$((hi * 2))
      ((hi <= 65536)) || break
    done
    if ((hi > 65536)); then
      least+=("$(printf '%-20s %7s  no run succeeded under 64 GiB' "$name" "${t/all/unset}")")
      failures=$((failures + 1))
      continue
    fi
    while ((hi - lo > 1)); do
      mid=$(((lo + hi) / 2))
      if probe "$mid" "$t"; then hi=$mid; else lo=$mid; fi
    done
    NEED[$n,$t]=$hi
    at_diff=same
    at "$hi" "$t"
    ok_at=$count again_at=$at_again
    at $((hi - 1)) "$t"
    ok_below=$count again_below=$at_again
    least+=("$(printf '%-20s %7s %12d %6d %6s %5s %11s %5s %8.1f %6s' "$name" "${t/all/unset}" $((hi * 1024)) \
      "$probes" "$ok_at/$runs" "$again_at" "$ok_below/$runs" "$again_below" \
      "$(awk -v k="$free_kib" 'BEGIN { print k * 1024 / 1e6 }')" "$at_diff")")
  done
done

cpus=$(nproc 2>/dev/null || echo '?')
echo "Under limits: each setting $runs times, one run at a time, beside wc -l under the same limit"
printf '%-20s %-17s %7s %5s %5s %8s %8s %6s %8s %s\n' case limit threads ok again "kelvo s" "wc -l s" \
  "x wc" "peak MB" output
printf '%s\n' "${rows[@]}"
echo "threads = KELVO_THREADS (unset: every processor, $cpus here); ok = the runs that succeeded;"
echo "again = those of them that threads could not finish for want of memory, made again on one"
echo "thread; kelvo s = their median, wc -l s = wc -l's median of $runs runs, peak MB = their largest"
echo "peak resident set size. output: every run's binary log and console text (less its time line;"
echo "of a run made again, from the notice on) against a one-thread run's without the limit, byte"
echo "for byte. ulimit -v is in KiB."
echo
echo "The smallest address space (ulimit -v, in steps of 1 MiB) under which a run succeeds, by bisection"
printf '%-20s %7s %12s %6s %6s %5s %11s %5s %8s %6s\n' log threads "least KiB" probes "at it" again \
  "1 MiB less" again "peak MB" output
printf '%s\n' "${least[@]}"
echo "probes = the runs the bisection took; at it, 1 MiB less = the runs of $runs that succeed under"
echo "that limit and under 1 MiB less, again = how many of them were made again on one thread;"
echo "peak MB = one thread's peak resident set size without a limit; output: the runs that"
echo "succeeded against one thread's without the limit."
for n in "${smallest[@]}"; do
  one=${NEED[$n,1]:-} all=${NEED[$n,all]:-}
  [[ -n $one && -n $all ]] || continue
  if ((all > one)); then
    echo "$n sessions: the default threads need $((all - one)) MiB more address space than one thread"
    echo "  ($((all * 1024)) KiB against $((one * 1024)) KiB): under a limit between the two, one thread"
    echo "  succeeds where they fail."
  else
    echo "$n sessions: the default threads succeed under the least limit of one thread"
    echo "  ($((all * 1024)) KiB against $((one * 1024)) KiB)."
  fi
done
if ((failures > 0 || diffs > 0)); then
  echo "limits.sh: $failures failed run(s), $diffs setting(s) whose output differs from one thread's" >&2
  exit 1
fi
