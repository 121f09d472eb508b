#!/usr/bin/env bash
# The whole benchmark in one command: run.sh (the realistic set, scaling,
# the thread curve, the sort adversary), shapes.sh (the shapes threads lose
# on), gzip.sh (compressed logs), ties.sh (the tie set) and limits.sh (under
# ulimit -v and -n), one after the other, each printing its tables under a
# heading. A script that fails does not stop the others; the closing lines
# give each one's exit code and time, and the exit code is the largest.
#
#   bench/all.sh [--sizes small|full] [--exe PATH] [--runstat PATH]
#                [--loggen PATH] [--workdir DIR] [--runs N] [--keep]
#
#   --sizes small  (default) every script's small size, gzip.sh on 10
#                  thousand sessions in 3 logs; a minute or so.
#   --sizes full   every script's full size, gzip.sh on its default million
#                  sessions in 30 logs and again on one log of half a million
#                  (about 500 MB of text); some ten minutes on 15 processors,
#                  more with a slower converter, and about 11 GB of free disk
#                  at a time (run.sh's full size).
#   --exe, --runstat, --loggen, --workdir, --runs, --keep
#                  passed to every script (see each one's --help).
set -euo pipefail
export LC_ALL=C

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname -- "$here")

usage() {
  sed -n '2,/^set -e/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"
  exit "$1"
}
die() {
  echo "all.sh: $*" >&2
  exit 2
}

sizes=small
common=()
while (($# > 0)); do
  case $1 in
    --sizes | --exe | --runstat | --loggen | --workdir | --runs)
      (($# >= 2)) || die "$1 wants a value"
      if [[ $1 == --sizes ]]; then sizes=$2; else common+=("$1" "$2"); fi
      shift 2
      ;;
    --keep) common+=(--keep); shift ;;
    -h | --help) usage 0 ;;
    *) echo "all.sh: unknown argument '$1'" >&2; usage 2 ;;
  esac
done
case $sizes in
  small) gzip_size=(--sessions 10000 --logs 3) ;;
  full) gzip_size=() ;;
  *) die "--sizes is small or full" ;;
esac
[[ -x $root/build/converter/kelvo2bin || " ${common[*]-} " == *" --exe "* ]] ||
  die "no build/converter/kelvo2bin (build the project first, or give --exe)"

names=() codes=() times=()
# part NAME ARGS...: one script, its output as it comes, its exit code kept.
part() {
  local name=$1 start code=0
  shift
  echo "==== bench/$name $*"
  start=$(date +%s)
  "$here/$name" "$@" || code=$?
  names+=("$name") codes+=("$code") times+=($(($(date +%s) - start)))
  echo
}

echo "kelvo2bin benchmark, all scripts, sizes $sizes, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
part run.sh --sizes "$sizes" ${common[@]+"${common[@]}"}
part shapes.sh --sizes "$sizes" ${common[@]+"${common[@]}"}
part gzip.sh ${gzip_size[@]+"${gzip_size[@]}"} ${common[@]+"${common[@]}"}
# One large compressed log, which one thread decompresses while others parse.
[[ $sizes == small ]] || part gzip.sh --logs 1 --sessions 500000 ${common[@]+"${common[@]}"}
part ties.sh --sizes "$sizes" ${common[@]+"${common[@]}"}
part limits.sh --sizes "$sizes" ${common[@]+"${common[@]}"}

worst=0
echo "==== summary"
for k in "${!names[@]}"; do
  printf '  %-10s exit code %d, %d s\n' "${names[$k]}" "${codes[$k]}" "${times[$k]}"
  ((codes[k] <= worst)) || worst=${codes[k]}
done
exit "$worst"
