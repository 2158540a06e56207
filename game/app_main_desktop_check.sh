#!/usr/bin/env bash
# The program on real X displays without a window manager: a full-screen start covers the screen from its
# origin whatever the saved window place, the splash carries the title, one copy runs per display (a refused
# second start says so and ends non-zero, a copy on another display runs), a drop-down menu is a pop-up window
# that may reach past the window's edge (with xdotool), and a close ends it with code 0, also while a message
# box shows; help without a viewer says so in a box; a lost X display ends it non-zero with its reason.
# Usage: app_main_desktop_check.sh <directory of the built program and its data>. Skips (77) without Xvfb.
set -u
program_dir=$1
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "no Xvfb or xwininfo: skipped"; exit 77; }

work=$(mktemp -d)
servers=()
programs=()
cleanup() {
  for p in "${programs[@]}" "${servers[@]}"; do kill "$p" 2>/dev/null; done
  sleep 1
  for p in "${programs[@]}" "${servers[@]}"; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

# A display of our own, from :150 up: a server that finds its number taken ends at once, and the lock file
# names the server that holds it (several checks may run at once).
started=""
next_display=150
start_server() {
  local n pid
  while [ $next_display -lt 400 ]; do
    n=$next_display
    next_display=$((next_display + 1))
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 200); do
      kill -0 $pid 2>/dev/null || break
      if [ "$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ] && xwininfo -display ":$n" -root >/dev/null 2>&1; then
        servers+=($pid)
        started=$n
        return 0
      fi
      sleep 0.05
    done
    kill $pid 2>/dev/null
  done
  fail "Xvfb did not start"
}
start_server; one=$started
start_server; two=$started

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 DISPLAY=":$one"
# Each copy starts without the settings a run in the build directory may have left.
copy() { cp -r "$program_dir" "$work/$1" && rm -f "$work/$1/KXFALROK.INI"; }
# The main window's line in the window tree ("Kxfalrok 3D" of class kxfalrok), once it is mapped.
main_window() { xwininfo -display ":$1" -root -tree 2>/dev/null | grep '"Kxfalrok 3D": ("kxfalrok"' | grep -v '+-' | head -1; }

copy a
printf '[Display]\r\nFullscreen=1\r\nWindowPosition=100,50,320,200\r\n' >"$work/a/KXFALROK.INI"
(cd "$work/a" && exec ./kxfalrok) >"$work/a.out" 2>&1 &
first=$!
programs+=($first)
splash_named=no
for _ in $(seq 1 300); do
  tree=$(xwininfo -display ":$one" -root -tree 2>/dev/null)
  [ "$(echo "$tree" | grep -c '"Kxfalrok 3D": ("kxfalrok"')" -ge 2 ] && splash_named=yes
  line=$(echo "$tree" | grep '"Kxfalrok 3D": ("kxfalrok"' | grep ' 1024x768+0+0')
  [ -n "$line" ] && [ "$(echo "$tree" | grep -c '("kxfalrok"')" -eq 1 ] && break
  sleep 0.05
done
sleep 1 # the place it keeps, not one it passes through
line=$(main_window "$one")
echo "$line" | grep -q ' 1024x768+0+0' || fail "the full-screen window does not cover the screen from (0, 0): $line"
[ $splash_named = yes ] || echo "note: the splash went by too fast to be seen"

# A second start on the same display is refused and says so; one on the other display runs.
copy b
(cd "$work/b" && exec timeout 60 ./kxfalrok) >"$work/b.out" 2>&1
code=$?
[ $code -ne 0 ] || fail "a second start on the same display ended with code 0"
grep -q "already running on this display" "$work/b.out" || fail "a refused start said nothing: $(cat "$work/b.out")"
(cd "$work/b" && DISPLAY=":$two" exec ./kxfalrok) >"$work/c.out" 2>&1 &
other=$!
programs+=($other)
# Started: its main window there and the splash gone.
for _ in $(seq 1 300); do
  [ -n "$(main_window "$two")" ] && [ "$(xwininfo -display ":$two" -root -tree | grep -c '("kxfalrok"')" -eq 1 ] && break
  sleep 0.05
done
[ -n "$(main_window "$two")" ] || fail "a copy on another display did not start: $(cat "$work/c.out")"
sleep 0.5

# A drop-down is a pop-up window of its own: the Help menu of the 320-pixel window reaches past its right edge.
if command -v xdotool >/dev/null; then
  geometry() { echo "$1" | grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' | head -1; }
  popups() { xwininfo -display ":$two" -root -children | grep '(has no name): ("kxfalrok"' | head -1; }
  main=$(geometry "$(main_window "$two")")
  wid=$(main_window "$two" | awk '{print $1}')
  popup=""
  # F10, then Left to the last menu, Help, and Down to drop it; a busy machine may need a second try.
  for _ in 1 2 3 4 5; do
    DISPLAY=":$two" xdotool windowfocus "$wid" 2>/dev/null; sleep 0.3
    for k in F10 Left Down; do DISPLAY=":$two" xdotool key $k; sleep 0.5; done
    for _ in $(seq 1 20); do popup=$(popups); [ -n "$popup" ] && break; sleep 0.1; done
    [ -n "$popup" ] && break
    DISPLAY=":$two" xdotool key Escape; sleep 0.3; DISPLAY=":$two" xdotool key Escape; sleep 0.3
  done
  [ -n "$popup" ] || fail "the Help menu shows no pop-up window"
  read -r mw mh mx my <<<"$(echo "$main" | tr 'x+' '  ')"
  read -r pw ph px py <<<"$(geometry "$popup" | tr 'x+' '  ')"
  [ $((px + pw)) -gt $((mx + mw)) ] || fail "the Help menu stays inside the window: $popup (window $main)"
  for _ in 1 2 3; do
    DISPLAY=":$two" xdotool key Escape; sleep 0.4
    [ -z "$(popups)" ] && break
  done
  [ -z "$(popups)" ] || fail "the pop-up stayed"
else
  echo "note: no xdotool, the menus' pop-up windows were not looked at"
fi

# Asked to end (as the session does), each closes its window and ends with code 0.
for p in $first $other; do
  kill -TERM "$p"
  for _ in $(seq 1 300); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$p" 2>/dev/null && fail "the program did not end when asked"
  wait "$p"
  code=$?
  [ $code -eq 0 ] || fail "the program ended with code $code"
done
programs=()
grep -q "Fullscreen=1" "$work/a/KXFALROK.INI" || fail "the settings were not written at the close"

# Waits up to 15 s for process $1 to end; fails with $2 if it does not, else leaves its code in $code.
await_end() {
  for _ in $(seq 1 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$1" 2>/dev/null && fail "$2"
  wait "$1"
  code=$?
}

# A box that shows (here the sound device's, with no such device) does not keep the program from ending
# when asked: the box goes and the program closes as its close box would.
(cd "$work/b" && SDL_AUDIODRIVER=kx-no-such-driver exec ./kxfalrok) >"$work/d.out" 2>&1 &
boxed=$!
programs+=($boxed)
for _ in $(seq 1 300); do
  xwininfo -display ":$one" -root -tree 2>/dev/null | grep -q '"Terminating": ()' && break
  sleep 0.05
done
xwininfo -display ":$one" -root -tree | grep -q '"Terminating": ()' || fail "no sound box showed: $(cat "$work/d.out")"
kill -TERM $boxed
await_end $boxed "the program did not end when asked while a box showed"
[ $code -eq 0 ] || fail "the program ended with code $code after a box"
xwininfo -display ":$one" -root -tree | grep -q '"Terminating": ()' && fail "the box stayed after the program ended"

# Help asked for with no viewer to show it (none in PATH) says why in a box.
(cd "$work/b" && PATH="$work/empty" exec ./kxfalrok) >"$work/e.out" 2>&1 &
helped=$!
programs+=($helped)
for _ in $(seq 1 300); do
  [ -n "$(main_window "$one")" ] && [ "$(xwininfo -display ":$one" -root -tree | grep -c '("kxfalrok"')" -eq 1 ] && break
  sleep 0.05
done
sleep 0.5
if command -v xdotool >/dev/null; then
  wid=$(main_window "$one" | awk '{print $1}')
  for _ in 1 2 3; do
    DISPLAY=":$one" xdotool windowfocus "$wid" 2>/dev/null; sleep 0.3
    DISPLAY=":$one" xdotool key F1
    for _ in $(seq 1 40); do
      xwininfo -display ":$one" -root -tree | grep -q '"Kxfalrok 3D": ()' && break 2
      sleep 0.05
    done
  done
  xwininfo -display ":$one" -root -tree | grep -q '"Kxfalrok 3D": ()' || fail "F1 without a help viewer showed no box"
else
  echo "note: no xdotool, help without a viewer was not tried"
fi

# The X display going away ends the program with its reason and a non-zero code.
kill -TERM $helped
await_end $helped "the program did not end when asked while the help box showed"
[ $code -eq 0 ] || fail "the program ended with code $code after the help box"
(cd "$work/b" && DISPLAY=":$two" exec ./kxfalrok) >"$work/f.out" 2>&1 &
orphan=$!
programs=($orphan)
for _ in $(seq 1 300); do
  [ -n "$(main_window "$two")" ] && [ "$(xwininfo -display ":$two" -root -tree | grep -c '("kxfalrok"')" -eq 1 ] && break
  sleep 0.05
done
[ -n "$(main_window "$two")" ] || fail "a copy on the other display did not start again: $(cat "$work/f.out")"
kill "${servers[1]}"
await_end $orphan "the program kept running after its X display went away"
[ $code -ne 0 ] || fail "the program ended with code 0 after its X display went away"
grep -q "connection to the X display :$two was lost" "$work/f.out" || fail "the lost display was not reported: $(cat "$work/f.out")"
echo "passed"
