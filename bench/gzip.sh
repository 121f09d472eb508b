#!/usr/bin/env bash
# Compressed logs: kelvo2bin on gzip-compressed logs against zcat | wc -l on
# the same files, against igzip -dc alone where ISA-L's igzip is installed
# (the floor for decompressing them: the converter inflates with ISA-L where
# its build found it, kelvo2bin --version says), and against kelvo2bin on the
# same logs uncompressed. One large log: --logs 1 --sessions 500000.
#
#   bench/gzip.sh [--sessions N] [--logs K] [--exe PATH] [--loggen PATH]
#                 [--runstat PATH] [--workdir DIR] [--runs N] [--seed S] [--keep]
#
#   --sessions   sessions in all (default 1000000: about 1 GB of logs).
#   --logs       the logs they are spread over (default 30), each
#                compressed by gzip at its default level as ip_NNNN.log.gz.
#   --exe        the converter (default build/converter/kelvo2bin).
#   --loggen, --runstat
#                the benchmark's generator and timer (default build/bench/).
#   --workdir    where the work directory is made (default: the system's
#                temporary directory); removed at the end unless --keep.
#   --runs       timed runs per command (default 5); the median counts.
#   --seed       the generator's seed (default 1).
#
# The files are read once before they are timed, so that all of them run
# from the page cache. It prints the figures and checks that the compressed
# logs give the same binary log as the plain ones (exit 1 when they do not);
# it asserts nothing about time.
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}
die() {
  echo "gzip.sh: $*" >&2
  exit 2
}

sessions=1000000 logs=30 exe="$root/build/converter/kelvo2bin" loggen="$root/build/bench/loggen"
runstat="$root/build/bench/runstat" workdir="" runs=5 seed=1 keep=0
while (($# > 0)); do
  case $1 in
    --sessions | --logs | --exe | --loggen | --runstat | --workdir | --runs | --seed)
      (($# >= 2)) || die "$1 wants a value"
      case $1 in
        --sessions) sessions=$2 ;;
        --logs) logs=$2 ;;
        --exe) exe=$2 ;;
        --loggen) loggen=$2 ;;
        --runstat) runstat=$2 ;;
        --workdir) workdir=$2 ;;
        --runs) runs=$2 ;;
        --seed) seed=$2 ;;
      esac
      shift 2
      ;;
    --keep)
      keep=1
      shift
      ;;
    --help | -h) usage 0 ;;
    *) die "unknown argument '$1' (--help for the options)" ;;
  esac
done
for tool in "$exe" "$loggen" "$runstat"; do
  [[ -x $tool ]] || die "$tool is missing: build the project first"
done
command -v gzip >/dev/null || die "gzip is missing"

work=$(mktemp -d "${workdir:-${TMPDIR:-/tmp}}/kelvo-gzip-bench.XXXXXX")
((keep)) || trap 'rm -rf -- "$work"' EXIT
note() { echo ".. $*" >&2; }

note "generating $sessions sessions in $logs logs"
"$loggen" --sessions "$sessions" --logs "$logs" --seed "$seed" --out "$work/plain" >/dev/null
mkdir -p "$work/gz"
note "compressing them"
for log in "$work"/plain/*.log; do
  echo "$log"
done | xargs -P 8 -I{} sh -c 'gzip -c -- "$1" >"$2/$(basename -- "$1").gz"' sh {} "$work/gz"
plain_files=("$work"/plain/*.log)
gz_files=("$work"/gz/*.log.gz)
cat -- "${plain_files[@]}" "${gz_files[@]}" >/dev/null

plain_bytes=$(cat -- "${plain_files[@]}" | wc -c)
gz_bytes=$(cat -- "${gz_files[@]}" | wc -c)

median() { "$runstat" --runs "$runs" "$@" | awk '{print $1, $4}'; }
note "timing zcat | wc -l"
read -r zcat_s _ < <(median -- sh -c 'zcat -- "$@" | wc -l' sh "${gz_files[@]}")
igzip_s=-
if command -v igzip >/dev/null; then
  note "timing igzip -dc"
  read -r igzip_s _ < <(median -- sh -c 'igzip -dc -- "$@" >/dev/null' sh "${gz_files[@]}")
fi
note "timing kelvo2bin on the plain logs"
read -r plain_s plain_kib < <(median --stdout "$work/plain.console" -- \
  "$exe" "$work/plain/*.log" "$work/plain.bin")
note "timing kelvo2bin on the compressed logs"
read -r gz_s gz_kib < <(median --stdout "$work/gz.console" -- \
  "$exe" "$work/gz/*.log.gz" "$work/gz.bin")

same=yes
cmp -s "$work/plain.bin" "$work/gz.bin" || same=NO
engine=$("$exe" --version | tr -d '\r' | sed -n 's/^Compressed logs: //p')
awk -v s="$sessions" -v n="$logs" -v pb="$plain_bytes" -v gb="$gz_bytes" -v i="$igzip_s" \
  -v z="$zcat_s" -v p="$plain_s" -v g="$gz_s" -v pk="$plain_kib" -v gk="$gz_kib" -v same="$same" \
  -v engine="$engine" '
  BEGIN {
    printf "%d sessions in %d logs: %.1f MB plain, %.1f MB compressed (%.1fx)\n",
           s, n, pb / 1e6, gb / 1e6, pb / gb
    printf "%-34s %9s %10s %9s\n", "command", "median s", "MB/s plain", "peak MB"
    printf "%-34s %9.3f %10.1f %9s\n", "zcat | wc -l", z, pb / 1e6 / z, "-"
    if (i != "-") printf "%-34s %9.3f %10.1f %9s\n", "igzip -dc > /dev/null", i, pb / 1e6 / i, "-"
    printf "%-34s %9.3f %10.1f %9.1f\n", "kelvo2bin, plain logs", p, pb / 1e6 / p, pk / 1024
    printf "%-34s %9.3f %10.1f %9.1f\n", "kelvo2bin, compressed logs", g, pb / 1e6 / g, gk / 1024
    printf "kelvo2bin inflates with %s\n", engine
    printf "compressed over zcat | wc -l: %.2fx; compressed over plain: %.2fx\n", g / z, g / p
    if (i != "-") printf "compressed over igzip -dc: %.2fx\n", g / i
    printf "same binary log from both: %s\n", same
  }'
[[ $same == yes ]]
