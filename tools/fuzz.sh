#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with the fuzzer's GCC plugin (no
# sanitizer, for speed; persistent mode, many inputs per process), fuzzes
# each for a given time, several at once and niced, then replays every
# queue, crash and hang input through the sanitizer build and reports per
# target: time, executions, executions per second, paths, crashes, hangs and
# the replay result.
#
#   tools/fuzz.sh [-t SECONDS] [-j PARALLEL] [-o OUTDIR] [TARGET...]
#
# Defaults: 1800 s per target, 6 at a time, output in build-fuzz/out, every
# target.  FUZZ_CLASSIC=1 builds with the classic afl-g++ mode instead (a
# fork per input, some ten times slower).  Needs the normal build (build/,
# for the seeds) and the sanitizer
# build (build-asan/) configured; afl++ is installed with apt-get (afl++).
# New crash or hang inputs are copied to tests/fuzz/corpus/<target>/ only
# after they are mended (they become regression cases of the test command).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
secs=1800
par=6
out="$root/build-fuzz/out"
while getopts "t:j:o:" opt; do
  case $opt in
    t) secs=$OPTARG ;;
    j) par=$OPTARG ;;
    o) out=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j PARALLEL] [-o OUTDIR] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

all=(archive csv tokens layout animation png tim2 bmp wave ogg sshd script expression container gamesave
     slotinfo systemdat settings)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
command -v afl-fuzz >/dev/null || { echo "afl-fuzz is missing: apt-get install -y afl++" >&2; exit 1; }

names=()
for t in "${targets[@]}"; do names+=("fuzz_$t"); done

# 1. Seeds (normal build).
cmake --build "$root/build" -j3 --target fuzz_seed_corpus
# 2. The instrumented targets.  Debian's plugin is built against the
# compiler's first release and its version check refuses the patched one of
# the same version (12.2.0): a copy of the fuzzer's folder gets a plugin whose
# check calls a function of ours instead, preloaded into the compiler.
fz="$root/build-fuzz"
mkdir -p "$fz"
if [ "${FUZZ_CLASSIC:-0}" = 1 ]; then
  cc=afl-gcc cxx=afl-g++
  envs=()
else
  afl="$fz/afl"
  if [ ! -f "$afl/libvcheck.so" ]; then
    rm -rf "$afl"
    cp -a /usr/lib/afl "$afl"
    python3 - "$afl/afl-gcc-pass.so" <<'PY'
import sys
p = sys.argv[1]
b = open(p, 'rb').read()
old, new = b'plugin_default_version_check', b'plugin_default_version_chekk'
assert b.count(old) == 1, 'unexpected plugin'
open(p, 'wb').write(b.replace(old, new))
PY
    printf 'extern "C" bool plugin_default_version_chekk(void*, void*) { return true; }\n' >"$afl/vcheck.cpp"
    g++ -shared -fPIC -O2 "$afl/vcheck.cpp" -o "$afl/libvcheck.so"
  fi
  cc=afl-gcc-fast cxx=afl-g++-fast
  envs=(AFL_PATH="$afl" LD_PRELOAD="$afl/libvcheck.so")
fi
if [ ! -f "$fz/CMakeCache.txt" ]; then
  env "${envs[@]}" CC=$cc CXX=$cxx cmake -S "$root" -B "$fz" -DCMAKE_BUILD_TYPE=Release \
    -DENGINE_BUILD_BENCH=OFF -DENGINE_BUILD_TESTS=ON -DENGINE_FUZZ_ONLY=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
env "${envs[@]}" AFL_QUIET=1 cmake --build "$fz" -j3 --target "${names[@]}"

# 3. Fuzzing, at most $par at once.  The plugin build reads its inputs from
# shared memory; the classic one from a file.
input=
[ "${FUZZ_CLASSIC:-0}" = 1 ] && input=@@
seeds="$root/build/tests/fuzz/seeds"
mkdir -p "$out"
run_one() {
  local t=$1
  rm -rf "$out/$t"
  AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
    AFL_SKIP_CRASHES=1 nice -n 10 timeout $((secs + 120)) \
    afl-fuzz -V "$secs" -m 2048 -t 2000 -i "$seeds/$t" -o "$out/$t" -- \
    "$fz/tests/fuzz/fuzz_$t" $input >"$out/$t.log" 2>&1 || true
}
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$par" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

# 4. Replay through the sanitizer build, and the report.
cmake --build "$root/build-asan" -j3 --target "${names[@]}"
export ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=256:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
printf '%-11s %7s %11s %8s %7s %7s %7s %6s %s\n' target seconds executions exec/s paths cover crashes hangs replay
status=0
for t in "${targets[@]}"; do
  stats="$out/$t/default/fuzzer_stats"
  stat() { sed -n "s/^$1 *: *//p" "$stats" 2>/dev/null | head -1; }
  bin="$root/build-asan/tests/fuzz/fuzz_$t"
  replay=ok
  for dir in queue crashes hangs; do
    d="$out/$t/default/$dir"
    [ -d "$d" ] || continue
    # A folder in one process; only when it fails, input by input to name it.
    timeout 1200 "$bin" "$d" >/dev/null 2>"$out/$t.replay.err" && continue
    replay="FAILS in $d"
    status=1
    for f in "$d"/id*; do
      [ -e "$f" ] || continue
      if ! timeout 60 "$bin" "$f" >/dev/null 2>"$out/$t.replay.err"; then
        replay="FAILS on $f"
        break
      fi
    done
    break
  done
  printf '%-11s %7s %11s %8s %7s %7s %7s %6s %s\n' "$t" "$(stat run_time)" "$(stat execs_done)" \
    "$(stat execs_per_sec)" "$(stat corpus_count)" "$(stat bitmap_cvg)" "$(stat saved_crashes)" \
    "$(stat saved_hangs)" "$replay"
  [ "$(stat saved_crashes)" = "0" ] && [ "$(stat saved_hangs)" = "0" ] || status=1
done
exit $status
