# Texts of the gridding of scattered X, Y, Z data.

alert 0x0EA10058 kAlertGridTooFewNodes {
  icon 2
  text "The grid needs at least 3 nodes along %s.|Widen the range or make the step smaller."
  buttons "OK"
  default 0
}

# Points that all lie on one line in X or in Z span no area.
alert 0x0EA10F71 kAlertGridOnOneLine {
  icon 2
  text "All points have the same %s: they span no area to grid."
  buttons "OK"
  default 0
}

# The Z positions of a matrix's value columns, column by column.
alert 0x0EA10019 kAlertMatrixZNotMonotonic {
  icon 2
  text "The Z positions must rise or fall from column to column:|column %d breaks the order."
  buttons "OK"
  default 0
}

# Tree 0, the progress box: 2 cancel, 3 the percentage done.
# Tree 1, the grid: 3 and 4 the search in quarters or eighths, 7 the
# neighbours per sector, 8 the weighting exponent, 13-15 Z from, step and
# to, 19-21 X from, step and to, 22 OK.
block RSCXYZ {
  tree 0 {
    box at 0 0 size 34 6 {
      string "Gridding" ext title at 0 0 size 0 0 id 1
      button "Cancel" flags selectable|exit at 12 4 size 10 1 id 2
      string "" at 2 2 size 30 1 id 3
    }
  }
  tree 1 {
    box at 0 0 size 56 19 {
      string "Grid of the XYZ data" ext title at 0 0 size 0 0 id 1
      string "Search" ext group at 2 2 size 24 4 id 2 {
        button "In [quarters" ext check flags selectable|radio at 2 1 size 20 1 id 3
        button "In [eighths" ext check flags selectable|radio at 2 2 size 20 1 id 4
      }
      string "[Neighbours per sector:" at 28 2 size 20 1 id 5
      string "[Weighting exponent:" at 28 4 size 20 1 id 6
      ftext "" valid "999" flags editable at 49 2 size 5 1 id 7
      ftext "" valid "XXXXXXXXXX" flags editable at 49 4 size 5 1 id 8
      string "From" at 8 7 size 14 1 id 9
      string "Step" at 24 7 size 14 1 id 10
      string "To" at 40 7 size 14 1 id 11
      string "Z:" at 2 10 size 5 1 id 12
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 8 10 size 14 1 id 13
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 24 10 size 14 1 id 14
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 40 10 size 14 1 id 15
      string "X:" at 2 8 size 5 1 id 16
      string "" flags hidden at 0 1 size 1 1 id 17
      string "" flags hidden at 0 1 size 1 1 id 18
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 8 8 size 14 1 id 19
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 24 8 size 14 1 id 20
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 40 8 size 14 1 id 21
      button "OK" flags selectable|exit|default at 12 16 size 10 1 id 22
      button "Cancel" flags selectable|exit at 24 16 size 10 1 id 23
      button "Help" flags selectable|help at 36 16 size 10 1 id 24
    }
  }
}
