#!/usr/bin/env bash
# The plug-in window in a real host: opens the bundle in the SDK's editorhost under X,
# checks size, background and status line on a screenshot, drags each of the four large
# knobs and checks that it turns alone and that the status line names its control.
# Screenshots go to VASTOR_TEST_OUTPUT_DIR.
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

# The plug-in draws into a window embedded in the host's, a few pixels in: every position
# below is relative to that deepest child window, whose point (0, 0) is the frame's.
view_window=""
for _ in $(seq 1 50); do
	view_window=$(xwininfo -tree -id "$window" | awk '$1 ~ /^0x/ { w = $1 } END { print w }')
	[ -n "$view_window" ] && break
	sleep 0.1
done
[ -n "$view_window" ] || { echo "FAIL: no plug-in window inside the host's"; exit 1; }
X=$(xwininfo -id "$view_window" | awk '/Absolute upper-left X/ { print $NF }')
Y=$(xwininfo -id "$view_window" | awk '/Absolute upper-left Y/ { print $NF }')
echo "plug-in view $view_window at ($X, $Y)"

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
# ... and until two screenshots in a row are the same: the views have all drawn (a slow host,
# or a busy machine, can be caught halfway through the first drawing).
settled="$out/editor_window_settling.png"
for _ in $(seq 1 25); do
	sleep 0.2
	screenshot "$settled"
	[ "$(compare -metric AE "$first" "$settled" null: 2>&1 || true)" = "0" ] && break
	cp "$settled" "$first"
done
rm -f "$settled"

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

# The knobs of the four continuous controls in the plug-in's coordinates: the large knob's box
# (left, top, size) and the small knob's centre.
controls="widen freq color focus"
declare -A large_left=([widen]=25 [freq]=220 [color]=415 [focus]=610)
declare -A small_x=([widen]=729 [freq]=694 [color]=454 [focus]=504)
declare -A small_y=([widen]=19 [freq]=19 [color]=599 [focus]=599)
large_top=390
large_size=160

# Turns a knob with centre (x, y) and radius r: pressed straight above the centre (value 0.5)
# and let go at 45 degrees right of it. A knob takes the value of the pointer's angle, so
# every knob ends at the same value, and the status line reads the same for the large and
# the small knob of one control.
turn () {
	local cx=$(($X + $1)) cy=$(($Y + $2)) r=$3
	local a=$((r * 7 / 10))
	xdotool mousemove --sync "$cx" $((cy - r))
	xdotool mousedown 1
	for step in "$((r * 2 / 5)) $((-r * 9 / 10))" "$a $((-a))"; do
		set -- $step
		xdotool mousemove --sync $((cx + $1)) $((cy + $2))
		sleep 0.05
	done
	xdotool mouseup 1
}
status_crop () { # screenshot, output
	convert "$1" -crop "120x20+$(($X + 10))+$(($Y + 675))" +repage "$2"
}
large_crop () { # screenshot, control: the knob's pixels as text
	convert "$1" -crop "${large_size}x${large_size}+$(($X + ${large_left[$2]}))+$(($Y + large_top))" \
		+repage -depth 8 rgb:- | md5sum
}
differ () { # image, image: number of differing pixels
	local n
	n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
	n=${n%% *}
	echo "${n%.*}"
}
# Waits until the status line differs from the crop $1, then screenshots into $2 and
# crops the status line into $3; at most 5 s.
await_status () {
	for _ in $(seq 1 25); do
		sleep 0.2
		screenshot "$2"
		status_crop "$2" "$3"
		[ "$(differ "$1" "$3")" -gt 0 ] 2>/dev/null && break
	done
	sleep 0.2
	screenshot "$2"
	status_crop "$2" "$3"
}

# Each large knob: the drag turns that knob alone and the status line changes.
previous="$out/editor_window_status_open.png"
before="$first"
for c in $controls; do
	turn $((${large_left[$c]} + large_size / 2)) $((large_top + large_size / 2)) 50
	shot="$out/editor_window_drag_$c.png"
	await_status "$previous" "$shot" "$out/editor_window_status_large_$c.png"
	if [ "$(differ "$previous" "$out/editor_window_status_large_$c.png")" -gt 0 ] 2>/dev/null; then
		pass "status line changed after dragging the large $c knob"
	else
		fail "status line unchanged after dragging the large $c knob"
	fi
	alone=yes
	for other in $controls; do
		moved=no
		[ "$(large_crop "$before" "$other")" != "$(large_crop "$shot" "$other")" ] && moved=yes
		if [ "$other" = "$c" ] && [ "$moved" = no ]; then
			fail "the large $c knob did not turn when dragged"
			alone=no
		elif [ "$other" != "$c" ] && [ "$moved" = yes ]; then
			fail "dragging the large $c knob turned the large $other knob"
			alone=no
		fi
	done
	[ "$alone" = yes ] && pass "the large $c knob turned alone"
	previous="$out/editor_window_status_large_$c.png"
	before="$shot"
done
cp "$before" "$out/editor_window_knobs_turned.png"

# The four status lines differ from each other...
for c in $controls; do
	for d in $controls; do
		[[ "$c" < "$d" ]] || continue
		if [ "$(differ "$out/editor_window_status_large_$c.png" "$out/editor_window_status_large_$d.png")" -eq 0 ] 2>/dev/null; then
			fail "the large $c and $d knobs give the same status line"
		fi
	done
done
# ... and each names the control of its large knob: the small knob of the same control,
# turned to the same value, shows the same status line.
for c in $controls; do
	turn "${small_x[$c]}" "${small_y[$c]}" 10
	await_status "$previous" "$out/editor_window_small_drag.png" "$out/editor_window_status_small_$c.png"
	previous="$out/editor_window_status_small_$c.png"
	if [ "$(differ "$out/editor_window_status_large_$c.png" "$previous")" -eq 0 ] 2>/dev/null; then
		pass "the large $c knob's status line names its control"
	else
		fail "the large $c knob's status line differs from the small $c knob's"
	fi
done

if ! kill -0 "$host_pid" 2>/dev/null; then
	fail "editorhost ended during the test"
fi

echo "screenshots: $first $out/editor_window_knobs_turned.png"
if [ "$failures" -ne 0 ]; then
	echo "$failures check(s) failed; host output:"
	cat "$out/editor_window_host.log"
	exit 1
fi
echo "all checks passed"
