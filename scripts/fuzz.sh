#!/usr/bin/env bash
# Builds Vastor's libFuzzer programs with clang (ASan and UBSan on our code) in
# their own build folder and runs each on a scratch copy of its seed corpus,
# tests/fuzz/corpus/<fuzzer>/, which stays untouched. Fails when any fuzzer
# finds a crash, a sanitizer report, a broken invariant or a hang.
#
#   scripts/fuzz.sh                   each fuzzer for a fixed number of inputs,
#                                     with a fixed seed (about a minute in all)
#   scripts/fuzz.sh --seconds 600     each fuzzer for 600 seconds, random seed
#   scripts/fuzz.sh --runs 200000     each fuzzer for 200000 inputs
#   scripts/fuzz.sh fuzz_preset_text  only the named fuzzers (with any option above)
#   scripts/fuzz.sh --list            the fuzzers' names
#
#   VASTOR_FUZZ_BUILD_DIR  build folder (default: build-fuzz)
#   VASTOR_FUZZ_WORK       scratch folder for the corpora, logs and crash inputs
#                          (default: a new temporary folder, removed when all pass)
#   VASTOR_FUZZ_SECONDS    as --seconds
#
# A crash leaves its input as <scratch>/<fuzzer>/crash-*; replay it with
#   build-fuzz/bin/Release/vastor_<fuzzer> <file>
# and, once the fault is fixed, keep it as tests/fuzz/corpus/<fuzzer>/crash-<what>.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VASTOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VASTOR_FUZZ_SECONDS:-}"
runs=""
list=0
selected=()

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; }

while [ $# -gt 0 ]; do
	case "$1" in
		--seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
		--runs) runs="${2:?--runs needs a number}"; shift 2 ;;
		--list) list=1; shift ;;
		-h | --help) usage; exit 0 ;;
		-*) echo "fuzz.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
		*) selected+=("$1"); shift ;;
	esac
done

# Inputs per fuzzer in the default run, sized to their speed under the sanitizers.
default_runs() {
	case "$1" in
		fuzz_processor_process) echo 40000 ;;
		fuzz_processor_notify) echo 100000 ;;
		fuzz_preset_text) echo 400000 ;;
		*) echo 250000 ;;
	esac
}

all=()
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
	name="$(basename "$source" .cpp)"
	all+=("$name")
done
if [ "$list" -eq 1 ]; then
	printf '%s\n' "${all[@]}"
	exit 0
fi
if [ "${#selected[@]}" -eq 0 ]; then
	selected=("${all[@]}")
fi
for name in "${selected[@]}"; do
	[ -f "$root/tests/fuzz/$name.cpp" ] || { echo "fuzz.sh: no fuzzer $name (see --list)" >&2; exit 2; }
done

sdk="$("$root/scripts/fetch-sdk.sh")"
echo "== building the fuzzers in $build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVASTOR_SDK_DIR="$sdk" \
	-DCMAKE_BUILD_TYPE=Release -DVASTOR_BUILD_FUZZERS=ON -DVASTOR_BUILD_TESTS=OFF \
	-DVASTOR_BUILD_BENCH=OFF >/dev/null
targets=()
for name in "${selected[@]}"; do targets+=(--target "vastor_$name"); done
cmake --build "$build" "${targets[@]}"

work="${VASTOR_FUZZ_WORK:-}"
keep_work=1
if [ -z "$work" ]; then
	work="$(mktemp -d "${TMPDIR:-/tmp}/vastor-fuzz.XXXXXX")"
	keep_work=0
fi
mkdir -p "$work"

failed=()
for name in "${selected[@]}"; do
	program="$build/bin/Release/vastor_$name"
	corpus="$work/$name/corpus"
	rm -rf "${work:?}/$name"
	mkdir -p "$corpus"
	if [ -d "$root/tests/fuzz/corpus/$name" ]; then
		cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
	fi
	options=(-close_fd_mask=2 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
		-artifact_prefix="$work/$name/")
	if [ -n "$seconds" ]; then
		options+=(-max_total_time="$seconds")
		what="$seconds s"
	else
		n="${runs:-$(default_runs "$name")}"
		options+=(-runs="$n" -seed=1)
		what="$n inputs"
	fi
	echo "== $name ($what)"
	# libFuzzer's own output goes to the log; the sanitizers' reports too.
	if (cd "$work/$name" && "$program" "${options[@]}" "$corpus" >"$work/$name/log" 2>&1); then
		grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^#[0-9]+[[:space:]]+DONE' \
			"$work/$name/log" | sed 's/^/   /'
	else
		echo "   FAILED; the last lines of $work/$name/log:"
		tail -n 40 "$work/$name/log" | sed 's/^/   | /'
		for crash in "$work/$name"/crash-* "$work/$name"/timeout-* "$work/$name"/oom-*; do
			[ -e "$crash" ] && echo "   input: $crash (replay: $program $crash)"
		done
		failed+=("$name")
		keep_work=1
	fi
done

if [ "${#failed[@]}" -gt 0 ]; then
	echo "Fuzzers that failed: ${failed[*]} (scratch folder $work)" >&2
	exit 1
fi
if [ "$keep_work" -eq 0 ]; then
	rm -rf "$work"
fi
echo "All ${#selected[@]} fuzzers passed."
