#!/usr/bin/env bash
# Build, test and run the VKD companion program on a Debian machine.
#   ./vkd.sh build   install what is missing, configure and build
#   ./vkd.sh test    build, then run every test (offscreen)
#   ./vkd.sh run     build the program and the simulated logger, start the logger on 127.0.0.1 (with AIM
#                    wheel sensors on CAN-0) and the program
#   ./vkd.sh sanitize  build the tests of code that reads outside input with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (build-sanitize/) and run them with the fuzz corpus replay
#   ./vkd.sh fuzz [seconds]  build the libFuzzer targets with clang and run each (default 60 s)
# VKD_WERROR=ON makes compiler warnings errors, VKD_DEBUG_INFO=OFF leaves out debug information (CI sets both).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${VKD_BUILD_DIR:-$here/build}"
packages=(cmake ninja-build g++ ccache qtbase5-dev qtbase5-private-dev qtbase5-dev-tools libgtest-dev libgmock-dev
          libbenchmark-dev libdeflate-dev python3)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "vkd.sh: missing packages: ${missing[*]}" >&2
    echo "vkd.sh: run as root (or install them with apt-get) and try again." >&2
    exit 1
  fi
  echo "vkd.sh: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ccache_env() {
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  # Paths below the checkout are hashed relative to it, so several checkouts share one cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
}

# configure <build dir> <cmake options>...: configures a new build tree; an existing one only takes a changed
# VKD_WERROR or VKD_DEBUG_INFO.
configure() {
  local dir="$1"; shift
  local env_opts=()
  [ -n "${VKD_WERROR:-}" ] && env_opts+=(-DVKD_WERROR="$VKD_WERROR")
  [ -n "${VKD_DEBUG_INFO:-}" ] && env_opts+=(-DVKD_DEBUG_INFO="$VKD_DEBUG_INFO")
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" "${env_opts[@]}"
  elif [ ${#env_opts[@]} -gt 0 ]; then
    cmake -B "$dir" "${env_opts[@]}" > /dev/null
  fi
}

build() {
  install_missing
  ccache_env
  configure "$build_dir"
  # Targets given: only those (and what they need); none: everything.
  cmake --build "$build_dir" --parallel "$(nproc)" ${1:+--target "$@"}
}

# Sanitizer reports fail the test that causes them. Leaks are reported too, except the known ones of Qt's
# own plugins (tests/lsan.supp).
sanitizer_env() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
}

cmd="${1:-}"
case "$cmd" in
  build)
    build
    ;;
  test)
    build
    cd "$build_dir"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
    ;;
  sanitize)
    install_missing
    ccache_env
    san_dir="${VKD_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
    configure "$san_dir" -DVKD_SANITIZE=ON -DVKD_BUILD_BENCH=OFF
    cmake --build "$san_dir" --target vkd_sanitize_tests --parallel "$(nproc)"
    sanitizer_env
    cd "$san_dir"
    # Qt's offscreen platform leaks its screen at exit, in every test process. Matching those leaks to the
    # suppressions by function name means reading the symbols of Qt's libraries: a second of CPU per process,
    # more than most tests take. So a first run matches by library name only (symbolize=0); what fails there
    # runs again with symbols, and only a test that fails that run too fails the job (matching by name as well
    # only ever suppresses more), with a report that names functions, files and lines.
    if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="$LSAN_OPTIONS:symbolize=0" \
         ctest -L sanitize --parallel "$(nproc)" --timeout 600; then
      echo "vkd.sh: running the failed tests again with symbolized reports"
      QT_QPA_PLATFORM=offscreen ctest -L sanitize --rerun-failed --output-on-failure --parallel "$(nproc)" \
        --timeout 600
    fi
    ;;
  run)
    build vkd vkd-logger-sim
    # A first run has no settings yet: point the address box at the simulated logger started below.
    settings="$build_dir/app/usr_settings.ini"
    if [ ! -e "$settings" ]; then
      printf '[general]\r\nip_address=127.0.0.1\r\n' > "$settings"
      echo "vkd.sh: wrote $settings with the logger address 127.0.0.1"
    fi
    sim="$build_dir/sim/logger/vkd-logger-sim"
    sim_pid=""
    if [ -x "$sim" ]; then
      # A pair of AIM wheel-sensor modules on CAN-0, so that the AIM page has a module to show.
      "$sim" --address 127.0.0.1 --aim-wheel-bus 0 &
      sim_pid=$!
      trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
      echo "vkd.sh: simulated logger running on 127.0.0.1, AIM wheel sensors on CAN-0"
    fi
    "$build_dir/app/vkd"
    ;;
  fuzz)
    seconds="${2:-60}"
    packages+=(clang libclang-rt-14-dev)
    install_missing
    fuzz_dir="${VKD_FUZZ_BUILD_DIR:-$here/build-fuzz}"
    ccache_env
    CC=clang CXX=clang++ configure "$fuzz_dir" -DVKD_FUZZ=ON -DVKD_SANITIZE=ON -DVKD_BUILD_BENCH=OFF
    sanitizer_env
    cmake --build "$fuzz_dir" --target vkd_fuzz_all --parallel "$(nproc)"
    mkdir -p "$fuzz_dir/artifacts"
    status=0
    pids=()
    for exe in "$fuzz_dir"/fuzz/fuzz_*; do
      [ -f "$exe" ] && [ -x "$exe" ] || continue
      name="$(basename "$exe")"; name="${name#fuzz_}"
      # New inputs go to a scratch corpus in the build tree; the committed seeds are only read.
      mkdir -p "$fuzz_dir/corpus/$name"
      "$exe" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$fuzz_dir/artifacts/$name-" \
        "$fuzz_dir/corpus/$name" "$here/fuzz/corpus/$name" > "$fuzz_dir/$name.log" 2>&1 &
      pids+=("$!:$name")
      # Keep at most one run per core.
      while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
    done
    for entry in "${pids[@]}"; do
      if wait "${entry%%:*}"; then
        echo "vkd.sh: fuzz ${entry#*:}: no crash in ${seconds} s"
      else
        echo "vkd.sh: fuzz ${entry#*:}: FAILED, see $fuzz_dir/${entry#*:}.log and $fuzz_dir/artifacts/" >&2
        status=1
      fi
    done
    exit $status
    ;;
  *)
    echo "usage: ./vkd.sh build|test|run|sanitize|fuzz [seconds]" >&2
    exit 2
    ;;
esac
