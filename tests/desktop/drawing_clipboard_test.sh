#!/usr/bin/env bash
# Drawings on the X clipboard, on a display of our own with a window manager:
# a drawing copied in one running program is offered as the program's own
# format, a Windows metafile and a PNG image (xclip reads each), is pasted in
# a second running program, and a Windows metafile another program put on
# the clipboard (xclip -t image/x-wmf) is pasted there too.
#
# usage: drawing_clipboard_test.sh BIN_DIR OUT_DIR
# Screenshots of each step are left in OUT_DIR/shots. Exits 77 (skipped) only
# when Xvfb, openbox or the X tools are not installed.
set -u
bin=$1
out=$2
source "$(dirname "$0")/x_session.sh"
requireTools Xvfb openbox xprop xdotool xclip import convert identify wmf2svg
startXSession 1280 1024

settle() { sleep "${1:-0.8}"; }
# Pixels of the window's middle that are red (the copied bar) or blue (the pasted metafile).
coloured() {
  local id=$1 colour=$2 g
  g=$(xdotool getwindowgeometry --shell "$id")
  eval "$g"
  import -window root -crop "$((WIDTH - 60))x$((HEIGHT - 120))+$((X + 30))+$((Y + 60))" +repage "$work/crop.png"
  convert "$work/crop.png" -fuzz 25% -fill black +opaque "$colour" -fill white -opaque "$colour" -format '%[fx:int(mean*w*h)]' info:
}

# A GEM picture of a red bar, which the program opens as a drawing.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
words() { for w in "$@"; do le16 "$w"; done; }
{
  words -1 15 101 0 0 0 0 0 0 0 0 0 0 0 0
  words 23 0 1 0 1        # fill interior: solid
  words 25 0 1 0 2        # fill colour: red
  words 11 2 0 1 6000 6000 26000 20000
  words -1
} >"$work/bar.gem"

"$bin/zelk" "$work/bar.gem" >"$work/zelk-a.log" 2>&1 &
pids+=($!)
a=$(waitWindow "Drawing [0-9]")
[ -n "$a" ] || { fail "the drawing did not open"; exit 1; }
settle 1.5
xdotool windowactivate --sync "$a" 2>/dev/null
xdotool key --clearmodifiers ctrl+a ctrl+c
settle
shot 01-copied

# --- what other programs read --------------------------------------------------
targets=$(xclip -o -selection clipboard -t TARGETS 2>"$work/xclip.log")
echo "offered: $(echo $targets)"
for t in application/x-zelk-Zelk_Graphic_Format image/x-wmf image/png; do
  echo "$targets" | grep -qx "$t" || fail "$t is not offered"
done
xclip -o -selection clipboard -t image/png >"$work/copied.png" 2>>"$work/xclip.log"
identify "$work/copied.png" >"$work/identify.log" 2>&1 || fail "the PNG image cannot be read: $(cat "$work/identify.log")"
red=$(convert "$work/copied.png" -fuzz 25% -fill black +opaque red -fill white -opaque red -format '%[fx:int(mean*w*h)]' info:)
[ "${red:-0}" -gt 1000 ] || fail "the PNG image shows no red bar ($red red pixels)"
xclip -o -selection clipboard -t image/x-wmf >"$work/copied.wmf" 2>>"$work/xclip.log"
wmf2svg -o "$work/copied.svg" "$work/copied.wmf" >"$work/wmf2svg.log" 2>&1 || fail "libwmf cannot read the metafile"
grep -qi "fill:red\|fill:#ff0000\|fill=\"#ff0000\|rgb(255,0,0)" "$work/copied.svg" || fail "the metafile holds no red shape"

# --- pasted in a second running program -----------------------------------------
cat >"$work/new.zcd" <<'EOF'
/* An empty drawing */
g = ZM_OPENGRAPH('')
EOF
"$bin/zelk" "$work/new.zcd" >"$work/zelk-b.log" 2>&1 &
pids+=($!)
b=$(waitWindow "Drawing [0-9]" "$a")
[ -n "$b" ] || { fail "the second program's drawing did not open"; exit 1; }
settle 1.5
before=$(coloured "$b" red)
xdotool windowactivate --sync "$b" 2>/dev/null
xdotool key --clearmodifiers ctrl+v
settle 1.5
shot 02-pasted-in-second-program
after=$(coloured "$b" red)
echo "red pixels in the second program: $before before the paste, $after after"
[ "${after:-0}" -gt $((${before:-0} + 1000)) ] || fail "the paste in the second program shows no red bar"

# --- another program's Windows metafile ----------------------------------------
{
  words $((0xCDD7)) $((0x9AC6)) 0 0 0 2000 2000 1524 0 0 0
  words 1 9 $((0x300)) 0 0 2 0 0 0
  words 7 0 $((0x2FC)) 0 0 255 0     # brush: solid blue
  words 4 0 $((0x12D)) 0             # select it
  words 7 0 $((0x41B)) 1600 1600 400 400
  words 3 0 0
} >"$work/outside.wmf"
xclip -i -selection clipboard -t image/x-wmf <"$work/outside.wmf"
settle 0.5
xdotool key --clearmodifiers ctrl+v
settle 1.5
shot 03-pasted-metafile
blue=$(coloured "$b" blue)
echo "blue pixels after the metafile was pasted: $blue"
[ "${blue:-0}" -gt 1000 ] || fail "the pasted metafile shows no blue square"

if [ $failures -gt 0 ]; then
  echo "$failures failures; screenshots in $out/shots"
  exit 1
fi
echo "copied, read by xclip and libwmf, pasted in a second program; screenshots in $out/shots"
