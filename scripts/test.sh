#!/usr/bin/env bash
# Runs every test of Vastor: the unit, host, drawing and end-to-end tests and
# the SDK's validator on the Release build, then the same suite again in a
# build of our code with AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzzer for a bounded number of inputs. Tests that need X run on Xvfb.
# Between them the kernel tests run once more, built without vector instructions.
#   --quick   only the Release build's tests
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VASTOR_BUILD_DIR:-$root/build}"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

"$root/scripts/install-deps.sh"
sdk="$("$root/scripts/fetch-sdk.sh")"

run_suite() { # build-dir extra-cmake-args...
	local dir="$1"
	shift
	cmake -S "$root" -B "$dir" -G Ninja -DVASTOR_SDK_DIR="$sdk" "$@" >/dev/null
	cmake --build "$dir"
	# One X server for the whole run; the clipboard and editor tests use it.
	xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
		ctest --test-dir "$dir" --output-on-failure --timeout 600
}

echo "== Release build"
run_suite "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

if [ "$quick" -eq 1 ]; then
	exit 0
fi

# The kernels without vector instructions must give the same bits: only their
# tests, in a folder of their own.
echo "== Kernel tests without vector instructions (VASTOR_SIMD=OFF)"
cmake -S "$root" -B "$root/build-nosimd" -G Ninja -DVASTOR_SDK_DIR="$sdk" -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DVASTOR_SIMD=OFF -DVASTOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-nosimd" --target vastor_kernels_tests
ctest --test-dir "$root/build-nosimd" -R '^kernels$' --output-on-failure --timeout 600

# Our code instrumented (gcc, whose shared ASan runtime lets the SDK's tools load
# the instrumented bundle); every sanitizer report fails its test.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DVASTOR_SANITIZE=ON -DVASTOR_BUILD_BENCH=OFF

if [ -x "$root/scripts/fuzz.sh" ]; then
	echo "== Fuzzers"
	"$root/scripts/fuzz.sh"
fi
echo "All tests passed."
