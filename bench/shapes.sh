#!/usr/bin/env bash
# The shapes of log that threads are most likely to lose on, each converted
# with KELVO_THREADS=1 and with the default threads, beside wc -l on the same
# files in the same run: one line longer than many parts, a stretch of NUL
# bytes (as a crash leaves in a log) at the start, in the middle and at the
# end, a log of nothing but empty lines, parts of 61 bytes, and many tiny
# logs. It prints the medians and peak memory and the ratios of the default
# threads to one thread; it asserts nothing about time, but the binary log
# and console text of both settings must match byte for byte.
#
#   bench/shapes.sh [--sizes small|full] [--exe PATH] [--runstat PATH]
#                   [--loggen PATH] [--workdir DIR] [--runs N] [--keep]
#
#   --sizes small  (default) logs of some megabytes, a few seconds in all.
#   --sizes full   1 GB of empty lines, a 256 MB NUL stretch in a 100 MB
#                  log, a 256 MB line, parts of 61 bytes on 40 MB, 20
#                  thousand logs of one session; needs about 2 GB of disk.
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
  read -r one _ _ one_kib _ < <(env ${extra[@]+"${extra[@]}"} KELVO_THREADS=1 "$runstat" --runs "$runs" \
    --stdout "$work/one.txt" -- "$exe" "$dir/*.log" "$work/one.bin")
  read -r all _ _ all_kib _ < <(env ${extra[@]+"${extra[@]}"} "$runstat" --runs "$runs" \
    --stdout "$work/all.txt" -- "$exe" "$dir/*.log" "$work/all.bin")
  same=DIFF
  if cmp -s "$work/one.bin" "$work/all.bin" &&
    cmp -s <(sed '/^Wasted time: /d' "$work/one.txt") <(sed '/^Wasted time: /d' "$work/all.txt"); then
    same=same
  fi
  awk -v n="$name" -v b="$bytes" -v wc="$wc" -v one="$one" -v all="$all" -v ok="$one_kib" \
    -v ak="$all_kib" -v same="$same" 'BEGIN {
      printf "%-12s %9.1f %8.4f %9.4f %9.4f %8.2f %8.1f %8.1f %7.2f %6s\n", n, b / 1e6, wc, one, all,
        all / one, ok * 1024 / 1e6, ak * 1024 / 1e6, ak / ok, same }'
  rm -rf -- "$dir"
done
echo "1 thr = KELVO_THREADS=1, all = the default threads ($(nproc) processors); medians of $runs runs."
echo "x 1 thr and x 1 MB = the default threads' time and peak resident memory over one thread's."
echo "output: the binary log and console text (less its time line) of both, byte for byte."
