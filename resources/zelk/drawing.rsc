# The drawing window: its tool palette and info bar, the page format dialog,
# and the texts of drawings. Object numbers are fixed by the code that reads them.

# Tree 0, the tool palette: buttons 1 to 13 choose tools 1 to 13 in order.
# Tree 1, the info bar: 1 and 2 the position and size texts, 3 grid,
# 4 proportional resize, 5 draft.
block RSCGTOOL {
  tree 0 {
    box at 0 0 size 6 43 {
      button "Sel" flags selectable|touchexit at 0 0 size 6 3 id 1
      button "Nod" flags selectable|touchexit at 0 3+1 size 6 3 id 2
      button "Zm" flags selectable|touchexit at 0 6+2 size 6 3 id 3
      button "Rec" flags selectable|touchexit at 0 9+3 size 6 3 id 4
      button "Rnd" flags selectable|touchexit at 0 12+4 size 6 3 id 5
      button "Ell" flags selectable|touchexit at 0 15+5 size 6 3 id 6
      button "Arc" flags selectable|touchexit at 0 18+6 size 6 3 id 7
      button "Lin" flags selectable|touchexit at 0 21+7 size 6 3 id 8
      button "Frh" flags selectable|touchexit at 0 24+8 size 6 3 id 9
      button "Pol" flags selectable|touchexit at 0 27+9 size 6 3 id 10
      button "Txt" flags selectable|touchexit at 0 30+10 size 6 3 id 11
      button "Dst" flags selectable|touchexit at 0 33+11 size 6 3 id 12
      button "Rot" flags selectable|touchexit at 0 36+12 size 6 3 id 13
    }
  }
  tree 1 {
    box ext infobar at 0 0 size 160 3 {
      string "" at 1 0+4 size 40 1 id 1
      string "" at 42 0+4 size 40 1 id 2
      button "[Grid" ext check flags selectable|touchexit at 84 0+4 size 14 1 id 3
      button "[Proportional" ext check flags selectable|touchexit at 99 0+4 size 22 1 id 4
      button "D[raft" ext check flags selectable|touchexit at 122 0+4 size 14 1 id 5
    }
  }
}

# The page format dialog: 4 papers, 5 and 7 the paper's width and height
# (shown only), 8 the unit's name, 10 units, 12 portrait, 13 landscape, 14 OK.
block RSCFORM {
  tree 0 {
    box at 0 0 size 56 19 {
      string "Page format" ext title at 0 0 size 0 0 id 1
      string "[Paper:" at 2 2 size 20 1 id 2
      string "Paper size" at 26 2 size 28 1 id 3
      ibox ext listbox at 2 3 size 22 8 id 4
      ftext "" valid "XXXXXXXXXX" flags editable at 36 4 size 12 1 id 5
      string "Width:" at 26 4 size 9 1 id 6
      ftext "" valid "XXXXXXXXXX" flags editable at 36 6 size 12 1 id 7
      string "" at 49 5 size 6 1 id 8
      string "[Unit:" at 2 12 size 20 1 id 9
      ibox ext dropdown at 2 13 size 22 1 id 10
      string "Height:" at 26 6 size 9 1 id 11
      button "P[ortrait" ext check flags selectable|radio|touchexit at 26 9 size 18 1 id 12
      button "[Landscape" ext check flags selectable|radio|touchexit at 26 11 size 18 1 id 13
      button "OK" flags selectable|exit|default at 22 17 size 10 1 id 14
      button "Cancel" flags selectable|exit at 34 17 size 10 1 id 15
      button "Help" flags selectable|help at 46 17 size 8 1 id 16
    }
  }
}

# Papers in their combined order, then the measurement units; the code
# counts from the first of each.
string 0x1537001C kStrPaperNames "A5"
string 0x1537001D "A4"
string 0x1537001E "A3"
string 0x1537001F "7 x 10.5 in"
string 0x15370020 "Letter"
string 0x15370021 "8.5 x 13 in"
string 0x15370022 "11 x 17 in"
string 0x15370023 kStrUnitNames "Millimetres"
string 0x15370024 "Centimetres"
string 0x15370025 "Inches"
string 0x15370026 "Points"
string 0x15370027 "Didot points"

# Made by a tool or a command: an object holds at most this many points.
alert 0x1537003A kAlertObjectTooLarge {
  icon 3
  text "The object has too many points.|A drawing object can hold at most %d points."
  buttons "OK"
  default 0
}
