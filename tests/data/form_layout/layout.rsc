# Forms for the layout check: tree 0 is sound, tree 1 holds one fault of each
# kind the check knows, tree 2 is a page embedded without frame edges.

alert 0x07B40000 {
  icon 3
  text "out of memory"
  buttons "OK"
  default 0
}

block LAYOUT {
  tree 0 {
    box at 0 0 size 44 16 {
      string "Sound" ext title at 0 0 size 0 0 id 1
      string "[Name:" at 2 2 size 8 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 11 2 size 20 1 id 3
      string "[Kind:" at 2 4 size 8 1 id 4
      # The list it drops covers the rows below; only the field counts, which
      # is taller than a row.
      ibox ext dropdown at 11 4 size 20 1 id 5
      button "[Bold" ext check flags selectable at 11 5+4 size 20 1 id 6
      # A group box holds its members on purpose.
      string "Options" ext group at 2 7 size 30 4 id 7
      button "[Red" ext check flags selectable|radio at 3 8 size 12 1 id 8
      button "[Blue" ext check flags selectable|radio at 16 8 size 12 1 id 9
      # Hidden objects take turns with the one they cover.
      string "Shown instead" flags hidden at 3 8 size 20 1 id 10
      button "OK" flags selectable|exit|default at 33 13 size 9 1 id 11
    }
  }
  tree 1 {
    box at 0 0 size 40 12 {
      string "Faults" ext title at 0 0 size 0 0 id 1
      string "Label too wide:" at 2 2 size 16 1 id 2
      ftext "" valid "XXXXXXXX" flags editable at 14 2 size 8 1 id 3
      # Under the title bar.
      string "Top row" at 2 0 size 10 1 id 4
      # Past the right edge.
      button "Wide" flags selectable at 30 6 size 12 1 id 5
      # A list that reaches past the bottom.
      ibox ext listbox at 2 6 size 20 8 id 6
      # Two edit fields crossing on one row.
      ftext "" valid "XXXX" flags editable at 24 4 size 6 1 id 7
      ftext "" valid "XXXX" flags editable at 28 4 size 6 1 id 8
      # A group box that does not hold the button it crosses.
      string "Group" ext group at 24 8 size 8 2 id 9
      button "Cross" flags selectable at 30 9 size 8 1 id 10
    }
  }
  tree 2 {
    box at 0 0 size 30 7 {
      string "Row 0 is in view" at 0 0+4 size 30 1 id 1
      button "Last" flags selectable at 20 5 size 10 1 id 2
    }
  }
}
