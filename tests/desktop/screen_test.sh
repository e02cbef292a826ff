#!/usr/bin/env bash
# The program on a real X display with a window manager: every window it
# opens lies on the screen with its title bar in sight, tiling, cascading and
# maximising keep to the screen, the wheel and the scroll bar scroll a long
# worksheet without touching its header rows, the wait box of a long import
# is painted, and copied cells reach other programs as tab-separated lines.
#
# usage: screen_test.sh BIN_DIR OUT_DIR [FORM_TEST_PROGRAM]
# Screenshots of each step are left in OUT_DIR. Exits 77 (skipped) only when
# Xvfb, openbox or the X tools are not installed.
set -u
bin=$1
out=$2
formTest=${3:-}
source "$(dirname "$0")/x_session.sh"
requireTools Xvfb openbox xwininfo xprop xdotool xclip import convert compare
startXSession 1280 1024

# The frame of a window as the window manager drew it: x y w h and the title bar's height.
frameOf() {
  local id=$1 x y w h ext
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(xwininfo -id "$id" | awk '/Width:/ {print $2}')
  h=$(xwininfo -id "$id" | awk '/Height:/ {print $2}')
  ext=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp')
  # A window shown a moment ago may not be framed yet, or already gone.
  case "$x$y$w$h$ext" in *[!0-9\ -]* | "") return 0 ;; esac
  set -- $ext
  local l=${1:-0} r=${2:-0} t=${3:-0} b=${4:-0}
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $t"
}

# Every visible window of the program lies on the screen, title bar included.
checkFrames() {
  local what=$1 id f
  local ids
  ids=$(xdotool search --onlyvisible --class zelk 2>/dev/null)
  [ -n "$ids" ] || fail "$what: no window shown"
  for id in $ids; do
    f=""
    for _ in $(seq 20); do
      f=$(frameOf "$id")
      [ -n "$f" ] && break
      xwininfo -id "$id" >/dev/null 2>&1 || break
      sleep 0.1
    done
    if [ -z "$f" ]; then
      xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" || continue
      fail "$what: window $id is shown but has no frame"
    fi
    set -- $f
    local name
    name=$(xdotool getwindowname "$id")
    echo "  $what: \"$name\" frame $1,$2 $3x$4 title $5"
    if [ "$1" -lt 0 ] || [ "$2" -lt 0 ] || [ $(($1 + $3)) -gt $W ] || [ $(($2 + $4)) -gt $H ]; then
      fail "$what: \"$name\" at $1,$2 $3x$4 runs off the ${W}x${H} screen"
    fi
    [ "$5" -gt 0 ] || fail "$what: \"$name\" has no title bar"
  done
}

settle() { sleep "${1:-0.8}"; }

# --- data, made by the program itself with nothing on screen -----------------
cat >"$work/make.zcd" <<'EOF'
/* Worksheets for the screen test. */
parse source . . me
dir = left(me, lastpos('/', me))
w = ZM_OPENTAB()
do l = 1 to 60
  call ZM_WRITECELL w, l, 1, l
  call ZM_WRITECELL w, l, 2, l * l / 7
  call ZM_WRITECELL w, l, 3, 'text' l
end
call ZM_WRITECELL w, 0, 1, 'n'
call ZM_WRITECELL w, 0, 2, 'ratio'
if ZM_SAVETAB(w, dir'data.ztf') <> 1 then exit 1
if ZM_SAVETAB(w, dir'second.ztf') <> 1 then exit 1
b = ZM_OPENTAB()
do l = 1 to 100000
  call ZM_WRITECELL b, l, 1, l
  if l // 7 = 0 then call ZM_WRITECELL b, l, 2, l / 7
end
if ZM_SAVETAB(b, dir'long.ztf') <> 1 then exit 1
call ZM_ENDPROG
EOF
# Nearly a million lines of eight columns: long enough to watch the wait box.
awk 'BEGIN { for (i = 1; i <= 999000; i++) { a = (i * 7919 % 1000) / 10; b = (i * 104729 % 977) / 9.7
  printf "%d %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", i, a, b, a + b, a - b, a * 2, b * 3, a / 7 } }' >"$work/huge.txt"
QT_QPA_PLATFORM=offscreen timeout 120 "$bin/zelk" "$work/make.zcd" >"$work/make.log" 2>&1
for f in data second long; do [ -s "$work/$f.ztf" ] || { fail "the worksheet $f.ztf was not made"; exit 1; }; done

# --- a worksheet from the command line, and the statistics of another ---------
cat >"$work/stats.zcd" <<'EOF'
/* The statistics of a second worksheet, left on screen. */
parse source . . me
dir = left(me, lastpos('/', me))
w = ZM_OPENTAB(dir'second.ztf')
call ZM_SELECT w, 1, 0, 1, 2
call ZM_SETCOLTYP w, 'xl', 1
call ZM_SETCOLTYP w, 'YL', 2
s = ZM_STATISTICS(w)
EOF
"$bin/zelk" "$work/data.ztf" >"$work/zelk.log" 2>&1 &
zelk=$!
pids+=($zelk)
data=$(waitWindow "data.ztf")
[ -n "$data" ] || { fail "the worksheet given on the command line was not shown"; exit 1; }
settle
shot 01-worksheet
checkFrames "worksheet from the command line"

# Runs a command file in the running program through File > Run command file.
runCommandFile() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers alt+f r
  local dlg
  dlg=$(waitWindow "$2")
  [ -n "$dlg" ] || { fail "no file dialog for the command file"; return; }
  settle 0.5
  shot "$3"
  checkFrames "file dialog"
  xdotool type --delay 5 "$work/stats.zcd"
  xdotool key Return
}
runCommandFile "$data" "command file" 02-file-dialog
stats=$(waitWindow "Statistics|Worksheet [0-9]")
settle 1.5
shot 03-statistics
checkFrames "statistics result"
count=$(xdotool search --onlyvisible --class zelk | wc -l)
[ "$count" -ge 3 ] || fail "expected three worksheets after the statistics, saw $count windows"

# --- tile, cascade, maximise --------------------------------------------------
top=$(xdotool getactivewindow)
xdotool key --clearmodifiers alt+w t
settle
shot 04-tile
checkFrames "tile"
xdotool key --clearmodifiers alt+w c
settle
shot 05-cascade
checkFrames "cascade"
# Each step of the cascade leaves the title bar of the window behind it in sight.
ys=$(for id in $(xdotool search --onlyvisible --class zelk); do frameOf "$id"; done | sort -n -k2)
prev=""
while read -r x y w h t; do
  if [ -n "$prev" ]; then
    set -- $prev
    [ $((y - $2)) -ge "$5" ] || fail "cascade: a frame at y=$y hides the title bar of the one at y=$2 ($5 px high)"
  fi
  prev="$x $y $w $h $t"
done <<<"$ys"
# The lower a frame, the further in front: the one in front hides no title bar.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
order=""
for id in $(xdotool search --onlyvisible --class zelk); do
  set -- $(frameOf "$id")
  pos=0
  for s in $stacking; do [ $((s)) -eq "$id" ] && break; pos=$((pos + 1)); done
  order+="$2 $pos"$'\n'
done
sort -n -k1 <<<"$order" | awk 'NF == 2 { if (seen && $2 < last) bad = 1; last = $2; seen = 1 } END { exit bad }' ||
  fail "cascade: a window further down stands behind one above it: $(sort -n <<<"$order" | tr '\n' ' ')"

top=$(xdotool getactivewindow)
set -- $(frameOf "$top")
xdotool mousemove $(($1 + $3 / 2)) $(($2 + $5 / 2)) click --repeat 2 --delay 80 1
settle
shot 06-maximised
xprop -id "$top" _NET_WM_STATE | grep -q MAXIMIZED_VERT || fail "a double click on the title bar did not maximise the window"
xprop -id "$top" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "the window is not maximised sideways"
checkFrames "maximised"
set -- $(frameOf "$top")
[ "$3" -eq $W ] || fail "the maximised frame is $3 px wide, the screen $W"
xdotool mousemove $(($1 + $3 / 2)) $(($2 + $5 / 2)) click --repeat 2 --delay 80 1
settle
checkFrames "restored"

# --- the preferences ----------------------------------------------------------
xdotool windowactivate --sync "$data" 2>/dev/null
xdotool key --clearmodifiers alt+f f
prefs=$(waitWindow "Preferences")
settle
shot 07-preferences
[ -n "$prefs" ] || fail "the preferences did not open"
checkFrames "preferences"
xdotool key Escape
settle 0.5

# --- copy to other programs, and back -----------------------------------------
xdotool windowactivate --sync "$data" 2>/dev/null
xdotool key --clearmodifiers ctrl+Home shift+Right shift+Right shift+Down shift+Down shift+Down ctrl+c
settle 0.5
xclip -o -selection clipboard -t text/plain >"$work/copied.txt" 2>"$work/xclip.log"
printf 'copied: '; od -c "$work/copied.txt" | head -5
grep -q $'\r' "$work/copied.txt" && fail "the copied text has CR line ends"
[ "$(wc -l <"$work/copied.txt")" -ge 3 ] || fail "the copied text has fewer than three lines"
grep -q $'\t' "$work/copied.txt" || fail "the copied text is not separated by tabs"
# Another program's text, pasted into a new worksheet and copied from there again.
xclip -i -selection clipboard -t text/plain <"$work/copied.txt"
settle 0.3
xdotool key --clearmodifiers ctrl+n
choice=$(waitWindow "^New$")
[ -n "$choice" ] || fail "ctrl+n asked nothing"
settle 0.3
xdotool windowactivate --sync "$choice" 2>/dev/null
xdotool key --clearmodifiers alt+w
fresh=$(waitWindow "Worksheet [0-9]+$")
settle
xdotool key --clearmodifiers ctrl+Home ctrl+v
settle
xdotool key --clearmodifiers ctrl+Home shift+Right shift+Right shift+Down shift+Down shift+Down ctrl+c
settle 0.5
xclip -o -selection clipboard -t text/plain >"$work/again.txt"
cmp -s "$work/copied.txt" "$work/again.txt" || fail "pasted back and copied again, the cells differ: $(od -c "$work/again.txt" | head -3)"
shot 08-pasted

# --- the wheel and the scroll bar on a long worksheet -------------------------
xdotool windowactivate --sync "$data" 2>/dev/null
xdotool key --clearmodifiers alt+f o
dlg=$(waitWindow "Open a document")
settle 0.5
xdotool type --delay 5 "$work/long.ztf"
xdotool key Return
long=$(waitWindow "long.ztf")
[ -n "$long" ] || { fail "the long worksheet did not open"; exit 1; }
xdotool windowactivate --sync "$long" 2>/dev/null
settle
cx=$(xwininfo -id "$long" | awk '/Absolute upper-left X/ {print $4}')
cy=$(xwininfo -id "$long" | awk '/Absolute upper-left Y/ {print $4}')
cw=$(xwininfo -id "$long" | awk '/Width:/ {print $2}')
ch=$(xwininfo -id "$long" | awk '/Height:/ {print $2}')
# The X window holds the menu bar, the client and the scroll bars. The header
# rows: two rows of text below the menu bar, left of the vertical bar.
header="$((cw - 40))x32+$((cx + 10))+$((cy + 26))"
data_area="$((cw - 40))x150+$((cx + 10))+$((cy + 100))"
shot 09-long-before
convert "$out/shots/09-long-before.png" -crop "$header" +repage "$work/header-before.png"
convert "$out/shots/09-long-before.png" -crop "$data_area" +repage "$work/data-before.png"
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
for _ in 1 2 3 4 5; do xdotool click 5; done
settle
shot 10-long-wheel
convert "$out/shots/10-long-wheel.png" -crop "$data_area" +repage "$work/data-wheel.png"
moved=$(compare -metric AE "$work/data-before.png" "$work/data-wheel.png" null: 2>&1)
[ "${moved%%.*}" -gt 0 ] 2>/dev/null || fail "the wheel did not scroll the worksheet"
# A thousand random scrolls: the wheel, the bar's arrows and trough, thumb
# drags; given to xdotool fifty at a time.
sbx=$((cx + cw - 8))  # the vertical bar, at the right edge
RANDOM=20
for round in $(seq 20); do
  ops=()
  for _ in $(seq 50); do
    case $((RANDOM % 5)) in
    0) ops+=(mousemove $((cx + cw / 2)) $((cy + ch / 2)) click $((4 + RANDOM % 2))) ;;
    1) ops+=(mousemove $sbx $((cy + ch - 24)) click 1) ;;  # the lower arrow
    2) ops+=(mousemove $sbx $((cy + 28)) click 1) ;;       # the upper arrow
    3) ops+=(mousemove $sbx $((cy + 50 + RANDOM % (ch - 100))) click 1) ;;  # the trough: a page
    4) ops+=(mousemove $sbx $((cy + 50 + RANDOM % (ch - 100))) mousedown 1 sleep 0.02
         mousemove $sbx $((cy + 50 + RANDOM % (ch - 100))) sleep 0.02 mouseup 1) ;;  # a drag
    esac
  done
  xdotool "${ops[@]}"
done
settle 1.5
shot 11-long-scrolled
[ "$(xdotool getactivewindow)" = "$long" ] || fail "the scrolls went to another window"
convert "$out/shots/11-long-scrolled.png" -crop "$header" +repage "$work/header-after.png"
diff=$(compare -metric AE "$work/header-before.png" "$work/header-after.png" null: 2>&1)
[ "${diff%%.*}" = "0" ] || fail "the header rows changed in $diff pixels after 1000 scrolls"

kill -KILL $zelk 2>/dev/null
wait $zelk 2>/dev/null

# --- the wait box of a long import --------------------------------------------
"$bin/zelk" "$work/huge.txt" >"$work/zelk-import.log" 2>&1 &
zelk=$!
pids+=($zelk)
opts=$(waitWindow "Import options")
[ -n "$opts" ] || fail "the import options were not shown"
settle
shot 12-import-options
checkFrames "import options"
xdotool windowactivate --sync "$opts" 2>/dev/null
xdotool key Return
waitBox=$(waitWindow "Please wait")
[ -n "$waitBox" ] || fail "no wait box during the import"
if [ -n "$waitBox" ]; then
  settle 0.3
  # Measured before the picture, looked at only if the box outlived the
  # picture: a fast machine may end the import first, which is no fault.
  bx=$(xwininfo -id "$waitBox" 2>/dev/null | awk '/Absolute upper-left X/ {print $4}')
  by=$(xwininfo -id "$waitBox" 2>/dev/null | awk '/Absolute upper-left Y/ {print $4}')
  bw=$(xwininfo -id "$waitBox" 2>/dev/null | awk '/Width:/ {print $2}')
  shot 13-wait-box
  if [ -n "$bw" ] && [ -n "$(xdotool search --onlyvisible --name 'Please wait' 2>/dev/null)" ]; then
    # The lines of text near the top of the box: some dark pixels there.
    dark=$(convert "$out/shots/13-wait-box.png" -crop "$((bw - 20))x40+$((bx + 10))+$((by + 5))" +repage \
      -colorspace Gray -threshold 50% -negate -format "%[fx:mean*w*h]" info:)
    [ "${dark%%.*}" -gt 30 ] 2>/dev/null || fail "the wait box shows no text ($dark dark pixels)"
  else
    echo "note: the import ended before the wait box could be looked at"
  fi
fi
for _ in $(seq 300); do [ -n "$(xdotool search --onlyvisible --name 'Please wait' 2>/dev/null)" ] || break; sleep 0.2; done
kill -KILL $zelk 2>/dev/null
wait $zelk 2>/dev/null

# --- a drawing window ----------------------------------------------------------
cat >"$work/drawing.zcd" <<'EOF2'
/* A new drawing */
g = ZM_OPENGRAPH('')
EOF2
"$bin/zelk" "$work/drawing.zcd" >"$work/zelk-drawing.log" 2>&1 &
zelk=$!
pids+=($zelk)
drawing=$(waitWindow "Drawing [0-9]")
[ -n "$drawing" ] || fail "the drawing window was not shown"
settle
shot 14-drawing
checkFrames "drawing window"
kill -KILL $zelk 2>/dev/null
wait $zelk 2>/dev/null

# --- every form of the library, shown one by one -------------------------------
if [ -n "$formTest" ]; then
  (cd "$bin" && ZELK_SCREEN_SHOTS=$out/shots "$formTest" --gtest_filter='FormLayout.EveryFormLiesOnTheScreen*' \
    >"$work/forms.log" 2>&1) || fail "the forms do not all lie on the screen: $(grep -A3 Failure "$work/forms.log" | head -40)"
  grep -q "1 test.*SKIPPED\|Skipped" "$work/forms.log" && fail "the forms were not shown on the display"
fi

if [ $failures -gt 0 ]; then
  echo "$failures failures; screenshots in $out/shots"
  exit 1
fi
echo "all windows on the screen; screenshots in $out/shots"
