# shellcheck shell=bash
# The processors a benchmark pins a setting to; sourced by run.sh and ties.sh.

# list_cpus LIST: the processors of a list such as "0-3,8,10-11", one a line.
list_cpus() {
  local part a b i
  local -a parts
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    part=${part%%:*}
    if [[ $part == *-* ]]; then
      a=${part%-*} b=${part#*-}
      for ((i = a; i <= b; i++)); do echo "$i"; done
    elif [[ -n $part ]]; then
      echo "$part"
    fi
  done
}

# The two processors that a pinned setting runs on, as "A,B": the first this
# process may use and the next one that is not a hardware thread of the same
# core (the next one at all where every one is). Nothing where the process
# may use fewer than two.
pin_cpus() {
  local list first="" other="" fallback="" siblings="" cpu
  list=$(taskset -cp $$ 2>/dev/null) || return 0
  list=${list##*: }
  while read -r cpu; do
    if [[ -z $first ]]; then
      first=$cpu
      siblings=" $(list_cpus "$(cat "/sys/devices/system/cpu/cpu$cpu/topology/thread_siblings_list" 2>/dev/null)" | tr '\n' ' ') "
      continue
    fi
    [[ -n $fallback ]] || fallback=$cpu
    if [[ $siblings != *" $cpu "* ]]; then
      other=$cpu
      break
    fi
  done < <(list_cpus "$list")
  other=${other:-$fallback}
  [[ -z $other ]] || echo "$first,$other"
}
