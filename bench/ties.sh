#!/usr/bin/env bash
# The tie set: the realistic log and one more log that holds its first
# sessions again at the same times and with the same remotes (loggen --ties),
# so that many records share their start second and address with another and
# the converter's sort has to settle the order of equal keys. It is converted
# with the default threads, with KELVO_THREADS=1, and with KELVO_THREADS=2
# pinned by taskset to two processors, each beside wc -l on the same files in
# the same run (pinned the same way for the last). It prints the medians, the
# ratios to wc -l and to one thread, and the peak memory; it asserts nothing
# about time, but the binary log and console text of every setting must match
# one thread's byte for byte, and the records stored the sessions the
# generator kept (exit code 1 when not, or when a run fails).
#
#   bench/ties.sh [--sizes small|full] [--exe PATH] [--runstat PATH]
#                 [--loggen PATH] [--workdir DIR] [--runs N] [--seed S]
#                 [--sessions N] [--ties M] [--keep]
#
#   --sizes small  (default) 10 thousand sessions and 2500 of them again,
#                  about 12 MB; a few seconds.
#   --sizes full   1 million sessions (the 1 GB realistic log) and 250
#                  thousand of them again, about 1.25 GB and 1.19 million
#                  records; needs about 1.4 GB of disk, a minute or two.
#   --sessions, --ties
#                  the sessions of the realistic log and how many of its
#                  first ones come again (default: those of the size).
#   --runs         timed runs per command (default 5); the median counts.
#   --seed         the generator's seed (default 7).
#   --keep         keep the work directory.
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}
die() {
  echo "ties.sh: $*" >&2
  exit 2
}

sizes=small exe="" runstat="" loggen="" workdir="" runs=5 seed=7 sessions="" ties="" keep=0
while (($# > 0)); do
  case $1 in
    --sizes | --exe | --runstat | --loggen | --workdir | --runs | --seed | --sessions | --ties)
      (($# >= 2)) || die "$1 wants a value"
      case $1 in
        --sizes) sizes=$2 ;;
        --exe) exe=$2 ;;
        --runstat) runstat=$2 ;;
        --loggen) loggen=$2 ;;
        --workdir) workdir=$2 ;;
        --runs) runs=$2 ;;
        --seed) seed=$2 ;;
        --sessions) sessions=$2 ;;
        --ties) ties=$2 ;;
      esac
      shift 2
      ;;
    --keep) keep=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "ties.sh: unknown argument '$1'" >&2; usage 2 ;;
  esac
done
case $sizes in
  small) set_sessions=10000 set_ties=2500 ;;
  full) set_sessions=1000000 set_ties=250000 ;;
  *) die "--sizes is small or full" ;;
esac
sessions=${sessions:-$set_sessions} ties=${ties:-$set_ties}
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive number"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed wants a number"
[[ $sessions =~ ^[1-9][0-9]*$ ]] || die "--sessions wants a positive number"
if [[ ! $ties =~ ^[0-9]+$ ]] || ((ties > sessions)); then die "--ties wants a number up to --sessions"; fi
exe=${exe:-$root/build/converter/kelvo2bin}
runstat=${runstat:-$root/build/bench/runstat}
loggen=${loggen:-$root/build/bench/loggen}
# Absolute, since the timer runs some commands from the logs' directory.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
exe=$(absolute "$exe") runstat=$(absolute "$runstat") loggen=$(absolute "$loggen")
for tool in "$exe" "$runstat" "$loggen"; do [[ -x $tool ]] || die "no $tool (build it first)"; done

if [[ -n $workdir ]]; then
  mkdir -p -- "$workdir"
  work=$(mktemp -d "$workdir/kelvo-ties.XXXXXX")
else
  work=$(mktemp -d -t kelvo-ties.XXXXXX)
fi
cleanup() { if ((keep)); then echo "ties.sh: the work directory stays: $work" >&2; else rm -rf -- "$work"; fi; }
trap cleanup EXIT
note() { echo ".. $*" >&2; }
# The converter looks for its switches in every argument, letter case aside.
case ${work^^} in
  */USEUTC* | */SHOWCOUNT*) die "the work directory's path holds a converter switch: $work" ;;
esac

# list_cpus and pin_cpus.
# shellcheck source=bench/processors.sh
source "$here/processors.sh"

dir="$work/logs"
note "generating $sessions sessions in one log and $ties of them again"
gen=$("$loggen" --sessions "$sessions" --seed "$seed" --logs 1 --ties "$ties" --out "$dir")
kept=$(sed -n 's/.* kept=\([0-9]*\).*/\1/p' <<<"$gen")
files=("$dir"/*.log)
bytes=$(cat -- "${files[@]}" | wc -c)
sync -f "$dir" 2>/dev/null || sync
cat -- "${files[@]}" >/dev/null

declare -A S K N O   # median seconds, peak KiB, runs and output check by setting
failures=0 diffs=0

# wc_l KEY PIN [GLOB]: wc -l's median on the logs (those of GLOB, default
# *.log), pinned to PIN when given. The timer is what taskset pins, so that
# no start of taskset is timed.
wc_l() {
  local glob=${3:-*.log}
  local -a prefix=()
  [[ -z $2 ]] || prefix=(taskset -c "$2")
  # shellcheck disable=SC2086 # the glob is meant to expand
  read -r "S[$1]" _ _ _ "N[$1]" _ < <(cd "$dir" && ${prefix[@]+"${prefix[@]}"} "$runstat" --runs "$runs" -- \
    wc -l -- $glob)
}

# convert KEY THREADS PIN [GLOB]: kelvo2bin on the logs (those of GLOB,
# default *.log) with KELVO_THREADS=THREADS (unset for "all"), pinned to PIN
# when given; its binary log and console text (less the time line) are
# compared with the one-thread run's on the same logs (KEY "one", or one
# whose name ends in "-one").
convert() {
  local key=$1 threads=$2 pin=$3 glob=${4:-*.log} line ref=one
  [[ $key != *-* ]] || ref=${key%-*}-one
  local -a prefix=(env -u KELVO_THREADS)
  [[ $threads == all ]] || prefix=(env "KELVO_THREADS=$threads")
  [[ -z $pin ]] || prefix+=(taskset -c "$pin")
  if line=$("${prefix[@]}" "$runstat" --runs "$runs" --stdout "$work/$key.console" -- \
    "$exe" "$dir/$glob" "$work/$key.bin"); then
    read -r "S[$key]" _ _ "K[$key]" "N[$key]" _ <<<"$line"
    sed '/^Wasted time: /d' "$work/$key.console" >"$work/$key.text"
    if [[ $key == "$ref" ]]; then
      O[$key]=-
    elif [[ ${S[$ref]} == FAILED ]]; then
      O[$key]="-"
    elif cmp -s -- "$work/$key.bin" "$work/$ref.bin" && cmp -s -- "$work/$key.text" "$work/$ref.text"; then
      O[$key]=same
    else
      O[$key]=DIFF
      diffs=$((diffs + 1))
    fi
  else
    S[$key]=FAILED K[$key]=0 N[$key]=- O[$key]=-
    failures=$((failures + 1))
  fi
}

note "wc -l, then kelvo2bin on one thread and on the default threads"
wc_l wc ""
convert one 1 ""
convert all all ""
pin=""
if ! command -v taskset >/dev/null; then
  pin_note="skipped: no taskset on this machine"
else
  pin=$(pin_cpus)
  [[ -n $pin ]] || pin_note="skipped: the process may use fewer than 2 processors"
fi
if [[ -n $pin ]]; then
  note "wc -l and kelvo2bin with KELVO_THREADS=2, pinned to processors $pin"
  wc_l pinwc "$pin"
  convert pin 2 "$pin"
fi
# The realistic log alone, without the sessions that come again: what the
# same records cost where no two keys are alike.
first=$(basename -- "${files[0]}")
note "the realistic log alone ($first), wc -l and kelvo2bin on one thread and the default threads"
wc_l alone-wc "" "$first"
convert alone-one 1 "" "$first"
convert alone-all all "" "$first"

# What the set holds: its records, and those whose start second and address
# another record has too (the first 12 bytes of a record are the address and
# the start time).
stored=- tied=-
if [[ ${S[one]} != FAILED ]]; then
  stored=$(($(wc -c <"$work/one.bin") / 28))
  tied=$(od -An -v -tx1 -w28 "$work/one.bin" | cut -c1-36 | sort | uniq -c |
    awk '$1 > 1 { n += $1 } END { print n + 0 }')
fi
count=OK
if [[ $stored != "$kept" ]]; then
  count=DIFF
  diffs=$((diffs + 1))
fi

cpus=$(nproc 2>/dev/null || echo '?')
awk -v s="$sessions" -v t="$ties" -v b="$bytes" -v st="$stored" -v kept="$kept" -v tied="$tied" \
  -v count="$count" 'BEGIN {
    printf "Tie set: %d sessions in one log and the first %d again in another, %.1f MB;\n", s, t, b / 1e6
    printf "%s records stored (%s expected: %s), %s of them sharing their start second and address\n",
      st, kept, count, tied
    printf "with another record.\n"
  }'
printf '%-15s %-11s %9s %8s %6s %8s %8s %4s %6s\n' setting processors "kelvo s" "wc -l s" "x wc" "x 1 thr" \
  "peak MB" runs output
row() { # KEY SETTING PROCESSORS WCKEY ONEKEY
  awk -v setting="$2" -v procs="$3" -v s="${S[$1]}" -v wc="${S[$4]}" -v one="${S[$5]}" \
    -v kib="${K[$1]}" -v n="${N[$1]}" -v out="${O[$1]}" 'BEGIN {
      if (s == "FAILED") {
        printf "%-15s %-11s %9s %8.4f %6s %8s %8s %4s %6s\n", setting, procs, s, wc, "-", "-", "-", n, out
        exit
      }
      printf "%-15s %-11s %9.4f %8.4f %6.2f %8s %8.1f %4s %6s\n", setting, procs, s, wc, s / wc,
        one == "FAILED" ? "-" : sprintf("%.2f", s / one), kib * 1024 / 1e6, n, out }'
}
row all "threads unset" "all $cpus" wc one
row one "KELVO_THREADS=1" "all $cpus" wc one
if [[ -n $pin ]]; then
  row pin "KELVO_THREADS=2" "$pin" pinwc one
else
  printf '%-15s %s\n' "KELVO_THREADS=2" "$pin_note"
fi
echo "The realistic log alone ($first, $(($(wc -c <"$dir/$first") / 1000000)) MB), no two keys alike:"
row alone-all "threads unset" "all $cpus" alone-wc alone-one
row alone-one "KELVO_THREADS=1" "all $cpus" alone-wc alone-one
echo "Medians of the runs (--runs $runs; a setting stops once its runs took 60 s, after 3 at"
echo "least), warm page cache, seed $seed. x wc = kelvo2bin's median / wc -l's (wc -l pinned to the"
echo "same two processors for the last row); x 1 thr = over the one-thread median; peak MB = peak"
echo "resident set size. output: the binary log and console text (less its time line) against the"
echo "one-thread run's on the same logs, byte for byte."
if ((failures > 0 || diffs > 0)); then
  echo "ties.sh: $failures failed setting(s), $diffs difference(s) in the output or the record count" >&2
  exit 1
fi
