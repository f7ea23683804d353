#!/usr/bin/env bash
# The plug-in window in a real host: opens the bundle in the SDK's editorhost under X,
# checks size, background and status line on a screenshot, drags the Widen knob and
# checks that the status line changed. Screenshots go to VASTOR_TEST_OUTPUT_DIR.
#
# Environment: VASTOR_BUNDLE, VASTOR_BUILD_DIR, VASTOR_TEST_OUTPUT_DIR (set by ctest).
# Without DISPLAY it runs itself again under xvfb-run.
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
	exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

: "${VASTOR_BUNDLE:?VASTOR_BUNDLE is not set}"
: "${VASTOR_BUILD_DIR:?VASTOR_BUILD_DIR is not set}"
: "${VASTOR_TEST_OUTPUT_DIR:?VASTOR_TEST_OUTPUT_DIR is not set}"

host="$VASTOR_BUILD_DIR/bin/Release/editorhost"
out="$VASTOR_TEST_OUTPUT_DIR"
mkdir -p "$out"
[ -x "$host" ] || { echo "FAIL: no editorhost at $host (build target editorhost)"; exit 1; }
[ -d "$VASTOR_BUNDLE" ] || { echo "FAIL: no bundle at $VASTOR_BUNDLE"; exit 1; }

failures=0
fail () { echo "FAIL: $*"; failures=$((failures + 1)); }
pass () { echo "ok: $*"; }

host_pid=""
keeper_pid=""
stop () {
	if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
		kill "$1" 2>/dev/null || true
		wait "$1" 2>/dev/null || true
	fi
}
cleanup () {
	stop "$host_pid"
	stop "$keeper_pid"
}
trap cleanup EXIT

# editorhost refuses to make its window unless the X server already knows the atom
# _XEMBED_INFO (it looks it up without creating it), which a fresh X server does not. A
# client that stays connected keeps a server from resetting, and its atoms, meanwhile.
xprop -root -spy >/dev/null 2>&1 &
keeper_pid=$!
xprop -root -format _XEMBED_INFO 32c -set _XEMBED_INFO 0

"$host" "$VASTOR_BUNDLE" >"$out/editor_window_host.log" 2>&1 &
host_pid=$!

# The host's window is named "Editor"; wait up to 15 s for it to be mapped.
window=""
for _ in $(seq 1 150); do
	if ! kill -0 "$host_pid" 2>/dev/null; then
		echo "FAIL: editorhost ended early; its output:"
		cat "$out/editor_window_host.log"
		exit 1
	fi
	window=$(xdotool search --onlyvisible --name '^Editor$' 2>/dev/null | head -n 1 || true)
	[ -n "$window" ] && break
	sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no editor window within 15 s"; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
echo "window $window at ($X, $Y), $WIDTH x $HEIGHT"

# Pixel (x, y) of a screenshot, relative to the window, as "r,g,b".
pixel () {
	convert "$1" -format "%[fx:int(255*p{$(($X + $2)),$(($Y + $3))}.r)],%[fx:int(255*p{$(($X + $2)),$(($Y + $3))}.g)],%[fx:int(255*p{$(($X + $2)),$(($Y + $3))}.b)]" info:
}
# Number of pixels in the window-relative box (x, y, w, h) whose channels are equal and
# lie between lo and hi.
grey_count () {
	convert "$1" -crop "$4x$5+$(($X + $2))+$(($Y + $3))" +repage -depth 8 txt:- |
		awk -v lo="$6" -v hi="$7" -F'[(),]' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0;
			if (r == g && g == b && r >= lo && r <= hi) n++ } END { print n + 0 }'
}
screenshot () {
	import -window root "$1"
}

# Wait until the frame has drawn (the dark background where no view lies), up to 10 s.
first="$out/editor_window_open.png"
background=""
for _ in $(seq 1 50); do
	screenshot "$first"
	background=$(pixel "$first" 395 300)
	[ "$background" = "52,52,52" ] && break
	sleep 0.2
done

# Size at zoom 1.0: the template's 800 x 695 (a zoom of 2.0 would need 1600 x 1390).
if [ "$WIDTH" -ge 800 ] && [ "$HEIGHT" -ge 695 ] && [ "$WIDTH" -lt 1000 ] && [ "$HEIGHT" -lt 900 ]; then
	pass "window is $WIDTH x $HEIGHT"
else
	fail "window is $WIDTH x $HEIGHT, expected at least 800 x 695 at zoom 1.0"
fi

if [ "$background" = "52,52,52" ]; then
	pass "background (52, 52, 52) where no view lies"
else
	fail "background at (395, 300) is ($background), expected (52,52,52)"
fi
corner=$(pixel "$first" 140 650)
[ "$corner" = "52,52,52" ] && pass "background left of the message group" ||
	fail "background at (140, 650) is ($corner)"

# Status line "---" in grey (100, 100, 100) at (10, 675)-(130, 695); a blank box above it
# holds no such pixels.
status_grey=$(grey_count "$first" 10 675 120 20 80 120)
blank_grey=$(grey_count "$first" 10 630 120 40 80 120)
echo "status line: $status_grey grey text pixels, blank box: $blank_grey"
if [ "$status_grey" -ge 10 ] && [ "$blank_grey" -eq 0 ]; then
	pass "status line shows grey text (\"---\")"
else
	fail "status line text not found ($status_grey grey pixels, $blank_grey in the blank box)"
fi
convert "$first" -crop "120x20+$(($X + 10))+$(($Y + 675))" +repage "$out/editor_window_status_open.png"

# Drag the Widen knob (customknob1, centre (105, 470)) around its centre.
cx=$(($X + 105))
cy=$(($Y + 470))
xdotool mousemove --sync $((cx - 40)) $((cy + 30))
xdotool mousedown 1
for step in "-45 0" "-40 -30" "-20 -45" "0 -50" "20 -45" "40 -30"; do
	set -- $step
	xdotool mousemove --sync $((cx + $1)) $((cy + $2))
	sleep 0.05
done
xdotool mouseup 1
sleep 0.5

second="$out/editor_window_after_drag.png"
changed=0
for _ in $(seq 1 25); do
	screenshot "$second"
	convert "$second" -crop "120x20+$(($X + 10))+$(($Y + 675))" +repage "$out/editor_window_status_after_drag.png"
	changed=$(compare -metric AE "$out/editor_window_status_open.png" \
		"$out/editor_window_status_after_drag.png" null: 2>&1 || true)
	changed=${changed%% *}
	[ "${changed%.*}" -gt 0 ] 2>/dev/null && break
	sleep 0.2
done
if [ "${changed%.*}" -gt 0 ] 2>/dev/null; then
	pass "status line changed after dragging Widen ($changed pixels differ)"
else
	fail "status line unchanged after dragging Widen"
fi
# The knob itself turned.
knob_before=$(convert "$first" -crop "160x160+$(($X + 25))+$(($Y + 390))" +repage png:- | md5sum)
knob_after=$(convert "$second" -crop "160x160+$(($X + 25))+$(($Y + 390))" +repage png:- | md5sum)
[ "$knob_before" != "$knob_after" ] && pass "Widen knob redrawn" || fail "Widen knob unchanged"

if ! kill -0 "$host_pid" 2>/dev/null; then
	fail "editorhost ended during the test"
fi

echo "screenshots: $first $second"
if [ "$failures" -ne 0 ]; then
	echo "$failures check(s) failed; host output:"
	cat "$out/editor_window_host.log"
	exit 1
fi
echo "all checks passed"
