#!/usr/bin/env bash
# Fetches the VST 3 SDK 3.7.10 with VSTGUI 4.13.3 from Debian's source package
# vst3sdk (suite trixie), checks the orig tarballs against the pinned sums and
# unpacks them into a cache folder outside the build tree.
#
# Prints the unpacked SDK root on stdout.
#   VASTOR_CACHE        cache folder (default: ~/.cache/vastor)
#   VASTOR_SDK_TARBALLS folder holding the six tarballs, used when the download fails
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
sums="$here/deps/vst3sdk.sha256"
cache="${VASTOR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vastor}"
version="3.7.10.14+~4.13.3"
sdk="$cache/vst3sdk-3.7.10.14"
log() { echo "fetch-sdk: $*" >&2; }

if [ -f "$sdk/.unpacked" ]; then
	echo "$sdk"
	exit 0
fi

work="$cache/download"
mkdir -p "$work"

verify() { # folder
	(cd "$1" && sha256sum --quiet -c "$sums" >/dev/null 2>&1)
}

# The archive address and its keyring, read from the machine's own apt sources.
archive_source() {
	local f uri="" key=""
	for f in /etc/apt/sources.list.d/*.sources; do
		[ -f "$f" ] || continue
		# deb822 stanzas: take the first one whose suites hold a plain release name.
		uri=$(awk -v RS= '/Suites:[^\n]*(bookworm|trixie|stable)( |\n|$)/ && !/security/ {
			if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { s = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", s); print s; exit } }' "$f")
		key=$(awk -v RS= '/Suites:[^\n]*(bookworm|trixie|stable)( |\n|$)/ && !/security/ {
			if (match($0, /Signed-By:[ \t]*[^ \t\n]+/)) { s = substr($0, RSTART, RLENGTH); sub(/Signed-By:[ \t]*/, "", s); print s; exit } }' "$f")
		[ -n "$uri" ] && break
	done
	if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
		local line
		line=$(grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | grep -v security | head -n 1 || true)
		key=$(sed -n 's/.*signed-by=\([^] ]*\).*/\1/p' <<<"$line")
		uri=$(sed -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/' <<<"$line")
	fi
	[ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
	[ -n "$uri" ] && echo "$uri $key"
}

# apt's own messages go to this log; a failed download names it.
aptlog="$work/apt.log"

download() {
	local src uri key state="$work/apt"
	src=$(archive_source) || { echo "no Debian archive in the apt sources" >"$aptlog"; return 1; }
	read -r uri key <<<"$src"
	log "downloading the SDK's tarballs from $uri (keyring $key)"
	mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
	echo "deb-src [signed-by=$key] $uri trixie main" >"$state/sources.list"
	local opts=(-o "Dir::Etc::SourceList=$state/sources.list" -o Dir::Etc::SourceParts=/nonexistent
		-o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o Debug::NoLocking=1
		-o APT::Sandbox::User=root)
	apt-get "${opts[@]}" -qq update >"$aptlog" 2>&1 || return 1
	# Only the orig tarballs: the archive no longer serves this revision's .dsc and debian.tar.xz.
	(cd "$work" && apt-get "${opts[@]}" -qq source --download-only --tar-only "vst3sdk=$version-4") \
		>>"$aptlog" 2>&1 || return 1
	verify "$work"
}

if ! verify "$work"; then
	if ! download; then
		fallback="${VASTOR_SDK_TARBALLS:-}"
		if [ -z "$fallback" ]; then
			log "download failed and VASTOR_SDK_TARBALLS is not set; apt said:"
			cat "$aptlog" >&2
			exit 1
		fi
		log "download failed (apt's messages in $aptlog); taking the tarballs from $fallback"
		while read -r _ name; do cp "$fallback/$name" "$work/"; done <"$sums"
		verify "$work" || { log "tarballs in $fallback do not match the pinned sums"; exit 1; }
	fi
fi
log "tarballs verified"

rm -rf "$sdk.tmp"
mkdir -p "$sdk.tmp"
base="vst3sdk_$version.orig"
tar -xzf "$work/$base.tar.gz" -C "$sdk.tmp" --strip-components=1
for part in base cmake pluginterfaces public-sdk vstgui4; do
	dest="$part"
	[ "$part" = public-sdk ] && dest=public.sdk
	mkdir -p "$sdk.tmp/$dest"
	tar -xzf "$work/$base-$part.tar.gz" -C "$sdk.tmp/$dest" --strip-components=1
done
# The SDK's example plug-ins are not ours to use.
rm -rf "$sdk.tmp/public.sdk/samples/vst"
touch "$sdk.tmp/.unpacked"
rm -rf "$sdk"
mv "$sdk.tmp" "$sdk"
echo "$sdk"
