# Sourced by the Quick start scripts: makes sure the build's packages are
# there. As root on a Debian system the missing ones are installed; anyone
# else is told what to install.
kelvo_need_packages() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v g++ >/dev/null || need+=(g++)
  command -v make >/dev/null || need+=(make)
  command -v python3 >/dev/null || need+=(python3)
  command -v strace >/dev/null || need+=(strace)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
  [ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
  [ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
  # Optional: compressed logs are inflated with ISA-L where it is there.
  [ -f /usr/include/isa-l/igzip_lib.h ] || need+=(libisal-dev)
  [ ${#need[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
  else
    echo "Missing packages; install them first: apt-get install ${need[*]}" >&2
    exit 1
  fi
}
