#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds Vastor: installs the packages,
# fetches and verifies the VST 3 SDK, builds the bundle and runs the SDK's
# validator on it.
#   VASTOR_BUILD_DIR    build folder (default: build)
#   VASTOR_SDK_TARBALLS folder with the SDK tarballs, used when the download fails
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VASTOR_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
sdk="$("$root/scripts/fetch-sdk.sh")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVASTOR_SDK_DIR="$sdk" \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build "$build"

bundle="$build/VST3/Release/Vastor.vst3"
echo "== validating $bundle"
if ! "$build/bin/Release/validator" "$bundle" >"$build/validator.log" 2>&1 ||
	grep -qE 'Failed\]|[1-9][0-9]* tests failed' "$build/validator.log"; then
	echo "The validator reported failures; see $build/validator.log" >&2
	exit 1
fi
grep -E '^Result:|tests failed' "$build/validator.log" | tail -n 1

cat <<MSG

Vastor is built and validated:
  $bundle
Install it for your user with:
  mkdir -p ~/.vst3 && cp -r "$bundle" ~/.vst3/
MSG
