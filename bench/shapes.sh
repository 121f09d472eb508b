#!/usr/bin/env bash
# The shapes of log that threads are most likely to lose on, each converted
# with KELVO_THREADS=1 and with the default threads, beside wc -l on the same
# files in the same run: one line longer than many parts, a stretch of NUL
# bytes (as a crash leaves in a log) at the start, in the middle and at the
# end, a log of nothing but empty lines, parts of 61 bytes, and many tiny
# logs. It prints the medians and peak memory and the ratios of the default
# threads to one thread; it asserts nothing about time, but the binary log
# and console text of both settings must match byte for byte (exit code 1
# when they do not, or when a run fails).
#
# The log of parts of 61 bytes is also converted with KELVO_THREADS=2 and 16,
# each beside the one-thread run, in a second table: a part that small holds
# hardly a line, so that the threads do little else than hand parts around.
#
#   bench/shapes.sh [--sizes small|full] [--exe PATH] [--runstat PATH]
#                   [--loggen PATH] [--workdir DIR] [--runs N] [--keep]
#
#   --sizes small  (default) logs of some megabytes, a few seconds in all.
#   --sizes full   1 GB of empty lines, a 256 MB NUL stretch in a 100 MB
#                  log, a 256 MB line, parts of 61 bytes on 40 MB, 20
#                  thousand logs of one session; needs about 2 GB of disk.
#   --runs         timed runs per command (default 5); the median counts.
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}
die() {
  echo "shapes.sh: $*" >&2
  exit 2
}

sizes=small exe="" runstat="" loggen="" workdir="" runs=5 keep=0
while (($# > 0)); do
  case $1 in
    --sizes | --exe | --runstat | --loggen | --workdir | --runs)
      (($# >= 2)) || die "$1 wants a value"
      case $1 in
        --sizes) sizes=$2 ;;
        --exe) exe=$2 ;;
        --runstat) runstat=$2 ;;
        --loggen) loggen=$2 ;;
        --workdir) workdir=$2 ;;
        --runs) runs=$2 ;;
      esac
      shift 2
      ;;
    --keep) keep=1; shift ;;
    -h | --help) usage 0 ;;
    *) echo "shapes.sh: unknown argument '$1'" >&2; usage 2 ;;
  esac
done
case $sizes in
  small) mib=1 empty=16 nul=8 text=4 huge=8 tiny_parts=4 tiny_logs=2000 ;;
  full) mib=1 empty=1024 nul=256 text=100 huge=256 tiny_parts=40 tiny_logs=20000 ;;
  *) die "--sizes is small or full" ;;
esac
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive number"
exe=${exe:-$root/build/converter/kelvo2bin}
runstat=${runstat:-$root/build/bench/runstat}
loggen=${loggen:-$root/build/bench/loggen}
# Absolute, since the timer runs some commands from the logs' directory.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
exe=$(absolute "$exe") runstat=$(absolute "$runstat") loggen=$(absolute "$loggen")
for tool in "$exe" "$runstat" "$loggen"; do [[ -x $tool ]] || die "no $tool (build it first)"; done

if [[ -n $workdir ]]; then
  mkdir -p -- "$workdir"
  work=$(mktemp -d "$workdir/kelvo-shapes.XXXXXX")
else
  work=$(mktemp -d -t kelvo-shapes.XXXXXX)
fi
cleanup() { if ((keep)); then echo "shapes.sh: the work directory stays: $work" >&2; else rm -rf -- "$work"; fi; }
trap cleanup EXIT
note() { echo ".. $*" >&2; }
M=$((1024 * 1024 * mib))

# A realistic log of about `text` MB, cut at a line's end.
"$loggen" --sessions $((text * 1000)) --seed 1 --out "$work/gen" >/dev/null
realistic=$(ls "$work/gen"/*.log | head -n 1)

shape() { # NAME: makes $work/NAME/ with the logs of the shape
  local dir="$work/$1"
  mkdir -p -- "$dir"
  case $1 in
    empty-lines) { yes $'\r' || true; } | head -c $((empty * M)) >"$dir/a.log" ;;
    nul-start) { head -c $((nul * M)) /dev/zero; cat "$realistic"; } >"$dir/a.log" ;;
    nul-middle)
      local half=$(($(wc -c <"$realistic") / 2))
      { head -c "$half" "$realistic"; head -c $((nul * M)) /dev/zero; tail -c +$((half + 1)) "$realistic"; } >"$dir/a.log"
      ;;
    nul-end) { cat "$realistic"; head -c $((nul * M)) /dev/zero; } >"$dir/a.log" ;;
    huge-line)
      local half=$(($(wc -c <"$realistic") / 2))
      { head -c "$half" "$realistic"; head -c $((huge * M)) /dev/zero | tr "\\0" x; tail -c +$((half + 1)) "$realistic"; } >"$dir/a.log"
      ;;
    parts-of-61) head -c $((tiny_parts * M)) "$realistic" >"$dir/a.log" ;;
    tiny-logs) "$loggen" --sessions "$tiny_logs" --logs "$tiny_logs" --seed 2 --out "$dir" >/dev/null ;;
  esac
}

# convert KEY DIR THREADS [NAME=VALUE...]: kelvo2bin on DIR/*.log with
# KELVO_THREADS=THREADS (unset for "all") and the settings given, into
# $work/KEY.bin and .txt; sets med and kib, or FAILED in med.
convert() {
  local key=$1 dir=$2 threads=$3 line
  shift 3
  local -a setting=(-u KELVO_THREADS)
  [[ $threads == all ]] || setting=("KELVO_THREADS=$threads")
  if line=$(env "${setting[@]}" "$@" "$runstat" --runs "$runs" --stdout "$work/$key.txt" -- \
    "$exe" "$dir/*.log" "$work/$key.bin"); then
    read -r med _ _ kib _ <<<"$line"
  else
    med=FAILED kib=0
    failures=$((failures + 1))
  fi
}
# same_as KEY OTHER: sets out to whether both runs wrote the same binary log
# and console text (less its time line): same, DIFF, or - where either failed.
same_as() {
  if [[ ! -f $work/$1.bin || ! -f $work/$2.bin ]]; then
    out=-
  elif cmp -s "$work/$1.bin" "$work/$2.bin" &&
    cmp -s <(sed '/^Wasted time: /d' "$work/$1.txt") <(sed '/^Wasted time: /d' "$work/$2.txt"); then
    out=same
  else
    diffs=$((diffs + 1))
    out=DIFF
  fi
}

failures=0 diffs=0 parts_table=""
printf '%-12s %9s %8s %9s %9s %8s %8s %8s %7s %6s\n' shape MB "wc -l s" "1 thr s" "all s" "x 1 thr" \
  "1 thr MB" "all MB" "x 1 MB" output
for name in empty-lines nul-start nul-middle nul-end huge-line parts-of-61 tiny-logs; do
  note "$name"
  shape "$name"
  dir="$work/$name"
  cat "$dir"/*.log >/dev/null
  bytes=$(cat "$dir"/*.log | wc -c)
  read -r wc _ < <(cd "$dir" && "$runstat" --runs "$runs" -- wc -l -- *.log)
  extra=()
  [[ $name != parts-of-61 ]] || extra=(KELVO_PART_BYTES=61)
  rm -f -- "$work"/*.bin "$work"/*.txt
  convert one "$dir" 1 ${extra[@]+"${extra[@]}"}
  one=$med one_kib=$kib
  convert all "$dir" all ${extra[@]+"${extra[@]}"}
  all=$med all_kib=$kib
  same_as one all
  same=$out
  awk -v n="$name" -v b="$bytes" -v wc="$wc" -v one="$one" -v all="$all" -v ok="$one_kib" \
    -v ak="$all_kib" -v same="$same" 'BEGIN {
      if (one == "FAILED" || all == "FAILED") {
        printf "%-12s %9.1f %8.4f %9s %9s %8s %8s %8s %7s %6s\n", n, b / 1e6, wc, one, all, "-",
          "-", "-", "-", same
        exit
      }
      printf "%-12s %9.1f %8.4f %9.4f %9.4f %8.2f %8.1f %8.1f %7.2f %6s\n", n, b / 1e6, wc, one, all,
        all / one, ok * 1024 / 1e6, ak * 1024 / 1e6, ak / ok, same }'
  if [[ $name == parts-of-61 ]]; then
    # The same log on 2 and 16 threads, then the rows of all four settings.
    rows=""
    for threads in 1 2 16 unset; do
      case $threads in
        1) s=$one k=$one_kib out=- ;;
        unset) s=$all k=$all_kib out=$same ;;
        *)
          convert "t$threads" "$dir" "$threads" KELVO_PART_BYTES=61
          s=$med k=$kib
          same_as one "t$threads"
          ;;
      esac
      rows+=$(awk -v t="$threads" -v s="$s" -v wc="$wc" -v one="$one" -v k="$k" -v out="$out" 'BEGIN {
        if (s == "FAILED") { printf "%-8s %9s %8.4f %6s %8s %8s %6s\n", t, s, wc, "-", "-", "-", out; exit }
        printf "%-8s %9.4f %8.4f %6.2f %8s %8.1f %6s\n", t, s, wc, s / wc,
          one == "FAILED" ? "-" : sprintf("%.2f", s / one), k * 1024 / 1e6, out }')$'\n'
    done
    parts_table=$(printf 'Parts of 61 bytes (KELVO_PART_BYTES=61) on %.1f MB, by threads, beside wc -l on the same log:\n' \
      "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
      printf '%-8s %9s %8s %6s %8s %8s %6s\n' threads "kelvo s" "wc -l s" "x wc" "x 1 thr" "peak MB" output
      printf '%s' "$rows")
  fi
  rm -rf -- "$dir"
done
echo "1 thr = KELVO_THREADS=1, all = the default threads ($(nproc) processors); medians of $runs runs."
echo "x 1 thr and x 1 MB = the default threads' time and peak resident memory over one thread's."
echo "output: the binary log and console text (less its time line) of both, byte for byte."
if [[ -n $parts_table ]]; then
  echo
  printf '%s\n' "$parts_table"
  echo "threads = KELVO_THREADS (unset: every processor); x wc, x 1 thr = the median over wc -l's and"
  echo "over the one-thread run's; output: the binary log and console text against one thread's."
fi
if ((failures > 0 || diffs > 0)); then
  echo "shapes.sh: $failures failed run(s), $diffs output(s) that differ from one thread's" >&2
  exit 1
fi
