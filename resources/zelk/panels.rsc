# Panels of the worksheet commands, the sort panel and the choice of a new
# document's kind. Object numbers are fixed by the code that reads them.

block RSCPANEL {
  # Trees 0 to 5, 10 and 11 belong to the drawing's dialogs (grid, arc,
  # alignment, position, zoom, paste into boxes, rotation, step and repeat).
  # Grid: 3 to 8 the presets, 9 the step, 10 its unit, 11 snap to the grid,
  # 12 snap the origin too, 13 OK.
  tree 0 {
    box at 0 0 size 46 14 {
      string "Grid" ext title at 0 0 size 0 0 id 1
      box at 1 3 size 22 7 id 2 {
        button "" ext check flags selectable|radio|touchexit at 1 0+4 size 19 1 id 3
        button "" ext check flags selectable|radio|touchexit at 1 1+8 size 19 1 id 4
        button "" ext check flags selectable|radio|touchexit at 1 2+12 size 19 1 id 5
        button "" ext check flags selectable|radio|touchexit at 1 3+16 size 19 1 id 6
        button "" ext check flags selectable|radio|touchexit at 1 4+20 size 19 1 id 7
        button "" ext check flags selectable|radio|touchexit at 1 5+24 size 19 1 id 8
      }
      ftext "" valid "XXXXXXXXXX" flags editable at 32 3 size 8 1 id 9
      string "" at 41 3 size 4 1 id 10
      button "S[nap to the grid" ext check flags selectable at 25 5 size 20 1 id 11
      button "Snap the [origin" ext check flags selectable at 25 6 size 20 1 id 12
      button "OK" flags selectable|exit|default at 4 12 size 10 1 id 13
      button "Cancel" flags selectable|exit at 16 12 size 10 1 id 14
      button "Help" flags selectable|help at 28 12 size 8 1 id 15
      string "Presets" at 2 2 size 20 1 id 16
      string "[Step:" at 25 3 size 7 1 id 17
    }
  }
  # Arc: 4 the start angle, 7 the end angle (degrees), 11 and 14 the x and
  # y radius with their units 12 and 15, 16 OK.
  tree 1 {
    box at 0 0 size 46 11 {
      string "Arc" ext title at 0 0 size 0 0 id 1
      string "Angles" at 2 2 size 20 1 id 2
      string "[Start:" at 2 3 size 7 1 id 3
      ftext "" valid "XXXXXXXX" flags editable at 10 3 size 8 1 id 4
      string "degrees" at 19 3 size 8 1 id 5
      string "[End:" at 2 4 size 7 1 id 6
      ftext "" valid "XXXXXXXX" flags editable at 10 4 size 8 1 id 7
      string "degrees" at 19 4 size 8 1 id 8
      string "Radii" at 28 2 size 16 1 id 9
      string "[x:" at 28 3 size 3 1 id 10
      ftext "" valid "XXXXXXXX" flags editable at 31 3 size 8 1 id 11
      string "" at 40 3 size 5 1 id 12
      string "[y:" at 28 4 size 3 1 id 13
      ftext "" valid "XXXXXXXX" flags editable at 31 4 size 8 1 id 14
      string "" at 40 4 size 5 1 id 15
      button "OK" flags selectable|exit|default at 4 8 size 10 1 id 16
      button "Cancel" flags selectable|exit at 16 8 size 10 1 id 17
      button "Help" flags selectable|help at 28 8 size 8 1 id 18
    }
  }
  # Alignment: 3 to 7 across (left edges, centres, right edges, distribute,
  # unchanged), 9 to 13 down (top edges, centres, bottom edges, distribute,
  # unchanged), 14 OK.
  tree 2 {
    box at 0 0 size 52 14 {
      string "Align" ext title at 0 0 size 0 0 id 1
      box at 1 3 size 24 7 id 2 {
        button "[Left edges" ext check flags selectable|radio at 1 0+4 size 21 1 id 3
        button "[Centres" ext check flags selectable|radio at 1 1+8 size 21 1 id 4
        button "[Right edges" ext check flags selectable|radio at 1 2+12 size 21 1 id 5
        button "[Distribute" ext check flags selectable|radio at 1 3+16 size 21 1 id 6
        button "[Unchanged" ext check flags selectable|radio at 1 4+20 size 21 1 id 7
      }
      box at 27 3 size 24 7 id 8 {
        button "[Top edges" ext check flags selectable|radio at 1 0+4 size 21 1 id 9
        button "C[entres" ext check flags selectable|radio at 1 1+8 size 21 1 id 10
        button "[Bottom edges" ext check flags selectable|radio at 1 2+12 size 21 1 id 11
        button "D[istribute" ext check flags selectable|radio at 1 3+16 size 21 1 id 12
        button "U[nchanged" ext check flags selectable|radio at 1 4+20 size 21 1 id 13
      }
      button "OK" flags selectable|exit|default at 8 12 size 10 1 id 14
      button "Cancel" flags selectable|exit at 20 12 size 10 1 id 15
      button "Help" flags selectable|help at 32 12 size 8 1 id 16
      string "Across" at 2 2 size 20 1 id 17
      string "Down" at 28 2 size 20 1 id 18
    }
  }
  # Position and size: 4 x, 7 y, 12 width, 15 height; 5, 8, 13, 14 their
  # unit; 16 OK.
  tree 3 {
    box at 0 0 size 48 11 {
      string "Position and size" ext title at 0 0 size 0 0 id 1
      string "Position" at 2 2 size 12 1 id 2
      string "x:" at 2 3 size 3 1 id 3
      ftext "" valid "XXXXXXXXXXXX" flags editable at 6 3 size 12 1 id 4
      string "" at 19 3 size 5 1 id 5
      string "y:" at 2 4 size 3 1 id 6
      ftext "" valid "XXXXXXXXXXXX" flags editable at 6 4 size 12 1 id 7
      string "" at 19 4 size 5 1 id 8
      string "Size" at 24 2 size 12 1 id 9
      string "w:" at 24 3 size 3 1 id 10
      string "h:" at 24 4 size 3 1 id 11
      ftext "" valid "XXXXXXXXXXXX" flags editable at 27 3 size 12 1 id 12
      string "" at 40 3 size 6 1 id 13
      string "" at 40 4 size 6 1 id 14
      ftext "" valid "XXXXXXXXXXXX" flags editable at 27 4 size 12 1 id 15
      button "OK" flags selectable|exit|default at 4 8 size 10 1 id 16
      button "Cancel" flags selectable|exit at 16 8 size 10 1 id 17
      button "Help" flags selectable|help at 28 8 size 8 1 id 18
    }
  }
  # Zoom: 3 to 7 the presets 50, 100, 200, 400 and 800 %, 8 the percent,
  # 10 a choice that stays disabled, 11 OK.
  tree 4 {
    box at 0 0 size 40 14 {
      string "Zoom" ext title at 0 0 size 0 0 id 1
      box at 1 2 size 18 10 id 2 {
        button "[50 %" ext check flags selectable|radio|touchexit at 1 0+4 size 14 1 id 3
        button "[100 %" ext check flags selectable|radio|touchexit at 1 1+8 size 14 1 id 4
        button "[200 %" ext check flags selectable|radio|touchexit at 1 2+12 size 14 1 id 5
        button "[400 %" ext check flags selectable|radio|touchexit at 1 3+16 size 14 1 id 6
        button "[800 %" ext check flags selectable|radio|touchexit at 1 4+20 size 14 1 id 7
      }
      ftext "" valid "9999" flags editable at 21 3 size 7 1 id 8
      string "%" at 29 3 size 2 1 id 9
      button "[Fit" ext check flags selectable at 21 5 size 14 1 id 10
      button "OK" flags selectable|exit|default at 4 12 size 10 1 id 11
      button "Cancel" flags selectable|exit at 16 12 size 10 1 id 12
      button "Help" flags selectable|help at 28 12 size 8 1 id 13
    }
  }
  # Paste into boxes: 2 to 6 how a copy fits its box (by height, centred at
  # its own size, by width, stretched, as a series), 8 and 9 the series'
  # direction, 10 its spacing in percent, 11 no remainder copy, 14 OK.
  tree 5 {
    box at 0 0 size 46 15 {
      string "Paste into boxes" ext title at 0 0 size 0 0 id 1
      button "Fit the [height" ext check flags selectable|radio|touchexit at 2 2 size 20 1 id 2
      button "[Centre, keep size" ext check flags selectable|radio|touchexit at 2 3 size 20 1 id 3
      button "Fit the [width" ext check flags selectable|radio|touchexit at 2 4 size 20 1 id 4
      button "[Stretch" ext check flags selectable|radio|touchexit at 2 5 size 20 1 id 5
      button "Se[ries" ext check flags selectable|radio|touchexit at 2 6 size 20 1 id 6
      box at 24 2 size 20 3 id 7 {
        button "[Horizontal" ext check flags selectable|radio at 1 0 size 17 1 id 8
        button "[Vertical" ext check flags selectable|radio at 1 1 size 17 1 id 9
      }
      ftext "" valid "999" flags editable at 34 6 size 5 1 id 10
      button "[No remainder copy" ext check flags selectable at 24 8 size 20 1 id 11
      string "%" at 40 6 size 2 1 id 12
      string "Spacing" at 24 6 size 9 1 id 13
      button "OK" flags selectable|exit|default at 6 12 size 10 1 id 14
      button "Cancel" flags selectable|exit at 18 12 size 10 1 id 15
      button "Help" flags selectable|help at 30 12 size 8 1 id 16
    }
  }

  # Convert: 3 digits, 5 round, 6 pad with zeros, 7 decimal comma, 8 OK.
  tree 6 {
    box at 0 0 size 40 12 {
      string "Convert numbers" ext title at 0 0 size 0 0 id 1
      string "[Decimals:" at 2 2 size 14 1 id 2
      ftext "" valid "99" flags editable at 17 2 size 4 1 id 3
      box at 1 4 size 38 5 id 4 {
        button "[Round the last digit" ext check flags selectable at 1 0+4 size 30 1 id 5
        button "[Pad with zeros" ext check flags selectable at 1 1+8 size 30 1 id 6
        button "Decimal [comma" ext check flags selectable at 1 2+12 size 30 1 id 7
      }
      button "OK" flags selectable|exit|default at 16 10 size 10 1 id 8
      button "Cancel" flags selectable|exit at 28 10 size 10 1 id 9
    }
  }

  # Histogram: 3 centre of the first class, 5 class width, 7 classes, 8 OK.
  tree 7 {
    box at 0 0 size 48 10 {
      string "Histogram" ext title at 0 0 size 0 0 id 1
      string "Centre of the [first class:" at 2 2 size 26 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 29 2 size 17 1 id 3
      string "Class [width:" at 2 4 size 26 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 29 4 size 17 1 id 5
      string "[Number of classes:" at 2 6 size 26 1 id 6
      ftext "" valid "9999999" flags editable at 29 6 size 9 1 id 7
      button "OK" flags selectable|exit|default at 24 8 size 10 1 id 8
      button "Cancel" flags selectable|exit at 36 8 size 10 1 id 9
    }
  }

  # Fill series: 2 list / 3 numbers; 5 start, 6 end, 7 step, 8 digits,
  # 16 decimal point, 9 to 12 their labels; 13 OK.
  tree 8 {
    box at 0 0 size 48 16 {
      string "Fill series" ext title at 0 0 size 0 0 id 1
      button "[Months" ext check flags selectable|radio|touchexit at 2 2 size 10 1 id 2
      button "[Numbers" ext check flags selectable|radio|touchexit at 24 2 size 11 1 id 3
      box at 1 4 size 46 7 id 4 {
        ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 14 0+4 size 16 1 id 5
        ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 14 1+8 size 16 1 id 6
        ftext "" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 14 2+12 size 16 1 id 7
        ftext "" valid "99" flags editable at 14 3+16 size 4 1 id 8
        string "[Start:" at 1 0+4 size 12 1 id 9
        string "[End:" at 1 1+8 size 12 1 id 10
        string "S[tep:" at 1 2+12 size 12 1 id 11
        string "[Decimals:" at 1 3+16 size 12 1 id 12
      }
      button "OK" flags selectable|exit|default at 24 14 size 10 1 id 13
      button "Cancel" flags selectable|exit at 36 14 size 10 1 id 14
      string "Fills the caret column from line 1." at 2 12 size 32 1 id 15
      button "Decimal [point" ext check flags selectable at 32 5 size 14 1 id 16
    }
  }

  # Sort: 4 ascending / 5 descending, 7 numbers / 8 text, 9 column, 10 OK.
  tree 9 {
    box at 0 0 size 44 12 {
      string "Sort" ext title at 0 0 size 0 0 id 1
      string "Sort lines by the column:" at 2 2 size 26 1 id 2
      box at 1 4 size 20 4 id 3 {
        button "[Ascending" ext check flags selectable|radio at 1 0+4 size 17 1 id 4
        button "[Descending" ext check flags selectable|radio at 1 1+8 size 17 1 id 5
      }
      box at 22 4 size 21 4 id 6 {
        button "[Numeric" ext check flags selectable|radio at 1 0+4 size 17 1 id 7
        button "[Text" ext check flags selectable|radio at 1 1+8 size 17 1 id 8
      }
      ftext "" valid "9999999" flags editable at 29 2 size 9 1 id 9
      button "OK" flags selectable|exit|default at 20 10 size 10 1 id 10
      button "Cancel" flags selectable|exit at 32 10 size 10 1 id 11
    }
  }
  # Rotation: 4 to 6 the centre's row (top, middle, bottom), 8 to 10 its
  # column (left, centre, right), 12 the rotate step, 17 an angle to turn
  # the selection by now (16 and 18 its labels), 19 OK.
  tree 10 {
    box at 0 0 size 50 16 {
      string "Rotation" ext title at 0 0 size 0 0 id 1
      string "Centre of rotation" at 2 2 size 24 1 id 2
      box at 1 4 size 14 5 id 3 {
        button "[Top" ext check flags selectable|radio at 1 0+4 size 11 1 id 4
        button "[Middle" ext check flags selectable|radio at 1 1+8 size 11 1 id 5
        button "[Bottom" ext check flags selectable|radio at 1 2+12 size 11 1 id 6
      }
      box at 16 4 size 14 5 id 7 {
        button "[Left" ext check flags selectable|radio at 1 0+4 size 11 1 id 8
        button "[Centre" ext check flags selectable|radio at 1 1+8 size 11 1 id 9
        button "[Right" ext check flags selectable|radio at 1 2+12 size 11 1 id 10
      }
      string "Rotate [step:" at 2 10 size 16 1 id 11
      ftext "" valid "XXXXXXXX" flags editable at 19 10 size 8 1 id 12
      string "degrees" at 28 10 size 8 1 id 13
      string "Vertically" at 2 3 size 12 1 id 14
      string "Horizontally" at 17 3 size 12 1 id 15
      string "Turn [now by:" at 2 11 size 16 1 id 16
      ftext "" valid "XXXXXXXX" flags editable at 19 11 size 8 1 id 17
      string "degrees" at 28 11 size 8 1 id 18
      button "OK" flags selectable|exit|default at 6 14 size 10 1 id 19
      button "Cancel" flags selectable|exit at 18 14 size 10 1 id 20
      button "Help" flags selectable|help at 30 14 size 8 1 id 21
    }
  }
  # Step and repeat: 4 copies; 6, 8 the offset per copy with units 9, 10;
  # 13 the angle per copy; 15 about a point, 17 and 20 its x and y with
  # units 18 and 21; 24 the last copy's scale in percent, 26 scale line
  # widths, 27 scale texts; 29 no colour change, 30 towards the colour,
  # 31 add it, 32 subtract it, 33 the colour; 34, 35, 36 to texts, lines
  # and fills; 37 OK; 40 labels 34 to 36.
  tree 11 {
    box at 0 0 size 64 21 {
      string "Step and repeat" ext title at 0 0 size 0 0 id 1
      string "Copies:" at 2 2 size 14 1 id 2
      string "Offset per copy" at 2 4 size 20 1 id 3
      ftext "" valid "9999" flags editable at 17 2 size 6 1 id 4
      string "Horizontal:" at 2 5 size 12 1 id 5
      ftext "" valid "XXXXXXXXXX" flags editable at 15 5 size 10 1 id 6
      string "Vertical:" at 2 6 size 12 1 id 7
      ftext "" valid "XXXXXXXXXX" flags editable at 15 6 size 10 1 id 8
      string "" at 26 5 size 4 1 id 9
      string "" at 26 6 size 4 1 id 10
      string "Rotation per copy" at 33 2 size 20 1 id 11
      string "Angle:" at 33 3 size 8 1 id 12
      ftext "" valid "XXXXXXXX" flags editable at 42 3 size 8 1 id 13
      string "degrees" at 51 3 size 8 1 id 14
      button "About a [point" ext check flags selectable|touchexit at 33 4 size 20 1 id 15
      string "x:" at 35 5 size 3 1 id 16
      ftext "" valid "XXXXXXXXXX" flags editable at 39 5 size 10 1 id 17
      string "" at 50 5 size 4 1 id 18
      string "y:" at 35 6 size 3 1 id 19
      ftext "" valid "XXXXXXXXXX" flags editable at 39 6 size 10 1 id 20
      string "" at 50 6 size 4 1 id 21
      string "Scale" at 2 8 size 20 1 id 22
      string "Last copy:" at 2 9 size 12 1 id 23
      ftext "" valid "XXXXXXXX" flags editable at 15 9 size 8 1 id 24
      string "%" at 24 9 size 2 1 id 25
      button "Scale [line widths" ext check flags selectable at 2 10 size 24 1 id 26
      button "Scale te[xt" ext check flags selectable at 2 11 size 24 1 id 27
      box at 32 8 size 30 5 id 28 {
        button "[No colour change" ext check flags selectable|radio at 1 0+4 size 26 1 id 29
        button "To[wards the colour" ext check flags selectable|radio at 1 1+8 size 26 1 id 30
        button "[Add the colour" ext check flags selectable|radio at 1 2+12 size 26 1 id 31
        button "[Subtract the colour" ext check flags selectable|radio at 1 3+16 size 26 1 id 32
      }
      ibox ext userdraw at 33 14 size 10 2 id 33
      button "[Texts" ext check flags selectable at 2 14 size 12 1 id 34
      button "L[ines" ext check flags selectable at 2 15 size 12 1 id 35
      button "[Fills" ext check flags selectable at 16 14 size 12 1 id 36
      button "OK" flags selectable|exit|default at 12 18 size 10 1 id 37
      button "Cancel" flags selectable|exit at 24 18 size 10 1 id 38
      button "Help" flags selectable|help at 36 18 size 8 1 id 39
      string "Colour steps apply to:" at 2 13 size 26 1 id 40
    }
  }
}

block RSCTITLE {
  # Tree 0 the chart's three titles: 7, 8, 17 the texts, 9, 10, 18 their
  # fonts, 4-6 the alignment above, 14-16 below, 21 OK.
  tree 0 {
    box at 0 0 size 72 16 {
      string "Chart titles" ext title at 0 0 size 0 0 id 1
      string "Title [1:" at 2 3 size 9 1 id 2
      box at 28 5 size 42 1 id 3 {
        button "[Left" ext check flags selectable|radio at 0 0 size 13 1 id 4
        button "[Centre" ext check flags selectable|radio at 14 0 size 13 1 id 5
        button "[Right" ext check flags selectable|radio at 28 0 size 13 1 id 6
      }
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 3 size 44 1 id 7
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 7 size 44 1 id 8
      button "[Font..." flags selectable at 58 3 size 12 1 id 9
      button "F[ont..." flags selectable at 58 7 size 12 1 id 10
      string "Title [2:" at 2 7 size 9 1 id 11
      string "Title [3:" at 2 9 size 9 1 id 12
      box at 28 11 size 42 1 id 13 {
        button "L[eft" ext check flags selectable|radio at 0 0 size 13 1 id 14
        button "C[entre" ext check flags selectable|radio at 14 0 size 13 1 id 15
        button "R[ight" ext check flags selectable|radio at 28 0 size 13 1 id 16
      }
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 9 size 44 1 id 17
      button "Fo[nt..." flags selectable at 58 9 size 12 1 id 18
      string "Titles 1 and 2:" at 12 5 size 15 1 id 19
      string "Title 3:" at 12 11 size 15 1 id 20
      button "OK" flags selectable|exit|default at 46 14 size 11 1 id 21
      button "Cancel" flags selectable|exit at 59 14 size 11 1 id 22
      button "Help" flags selectable|help at 2 14 size 10 1 id 23
    }
  }
  # The worksheet's three titles: 3, 4, 5 the texts, 10 OK.
  tree 1 {
    box at 0 0 size 64 12 {
      string "Worksheet titles" ext title at 0 0 size 0 0 id 1
      string "The titles go into charts made from this worksheet." at 2 2 size 60 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 4 size 50 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 6 size 50 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 8 size 50 1 id 5
      string "Title [1:" at 2 4 size 9 1 id 6
      string "Title [2:" at 2 6 size 9 1 id 7
      string "Title [3:" at 2 8 size 9 1 id 8
      button "Cancel" flags selectable|exit at 52 10 size 10 1 id 9
      button "OK" flags selectable|exit|default at 40 10 size 10 1 id 10
    }
  }
}

block RSCTABLE {
  # Options: 2 and 3 information, 5 description, 7 marker in use,
  # 9 missing-value marker, 10 OK, 12 font.
  tree 0 {
    box at 0 0 size 64 15 {
      string "Worksheet options" ext title at 0 0 size 0 0 id 1
      string "" at 2 2 size 60 1 id 2
      string "" at 2 3 size 60 1 id 3
      string "[Description:" at 2 5 size 14 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 17 5 size 45 1 id 5
      string "Missing values" at 2 7 size 20 1 id 6
      button "[Mark missing values" ext check flags selectable at 2 8 size 30 1 id 7
      string "Ma[rker:" at 34 8 size 8 1 id 8
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 43 8 size 19 1 id 9
      button "OK" flags selectable|exit|default at 40 13 size 10 1 id 10
      button "Cancel" flags selectable|exit at 52 13 size 10 1 id 11
      button "[Font..." flags selectable at 2 13 size 12 1 id 12
    }
  }
  # The options of an import: 3 the file's name, 4 the formats, 6 every n-th
  # line, 7 minimum and maximum, 9 the group size n, 10 comma as separator,
  # 11 OK.
  tree 1 {
    box at 0 0 size 60 20 {
      string "Import options" ext title at 0 0 size 0 0 id 1
      string "File:" at 2 2 size 6 1 id 2
      string "" at 9 2 size 46 1 id 3
      ibox ext listbox at 2 4 size 56 7 id 4
      string "Line reduction" at 2 12 size 20 1 id 5
      button "Keep only every [n-th line" ext check flags selectable|touchexit at 2 13 size 30 1 id 6
      button "Minimum and ma[ximum of each group" ext check flags selectable at 4 14 size 36 1 id 7
      string "[n:" at 42 13 size 3 1 id 8
      ftext "" valid "99999" flags editable at 46 13 size 7 1 id 9
      button "[Comma as separator" ext check flags selectable at 2 16 size 30 1 id 10
      button "OK" flags selectable|exit|default at 24 18 size 10 1 id 11
      button "Cancel" flags selectable|exit at 36 18 size 10 1 id 12
      button "Help" flags selectable|help at 48 18 size 10 1 id 13
    }
  }
  # Export options: 3 to 8 the LaTeX options (column rules, decimal
  # alignment, centred titles, line rules, frame, centred data), 9 the
  # formats, 11 selection only, 12 no titles, 13 decimal point, 14 LF only,
  # 15 OK. The list spans the panel so that the longest format name fits;
  # the options common to every format sit left of the LaTeX ones.
  tree 2 {
    box at 0 0 size 62 19 {
      string "Export options" ext title at 0 0 size 0 0 id 1
      string "LaTeX tables" at 32 9 size 28 1 id 2
      button "Rules between [columns" ext check flags selectable at 32 10 size 28 1 id 3
      button "[Align on the decimal point" ext check flags selectable at 32 11 size 28 1 id 4
      button "Centred [titles" ext check flags selectable at 32 12 size 28 1 id 5
      button "Rules between [lines" ext check flags selectable at 32 13 size 28 1 id 6
      button "[Frame" ext check flags selectable at 32 14 size 28 1 id 7
      button "Centred [data" ext check flags selectable at 32 15 size 28 1 id 8
      ibox ext listbox at 2 3 size 58 5 id 9
      string "F[ormat:" at 2 2 size 10 1 id 10
      button "[Selection only" ext check flags selectable at 2 10 size 28 1 id 11
      button "[No titles" ext check flags selectable at 2 11 size 28 1 id 12
      button "Decimal [point, not comma" ext check flags selectable at 2 12 size 28 1 id 13
      button "Line ends: LF only ([Unix)" ext check flags selectable at 2 13 size 28 1 id 14
      button "OK" flags selectable|exit|default at 26 17 size 10 1 id 15
      button "Cancel" flags selectable|exit at 38 17 size 10 1 id 16
      button "Help" flags selectable|help at 50 17 size 10 1 id 17
      string "All formats" at 2 9 size 28 1 id 18
    }
  }
  # Column types: 2 the remembered definitions, 3 the definition, 4 forwards,
  # 5 selected columns only, 6 OK, 8 add, 9 delete.
  tree 3 {
    box at 0 0 size 60 19 {
      string "Column types" ext title at 0 0 size 0 0 id 1
      ibox ext listbox at 2 3 size 40 8 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 2 13 size 56 1 id 3
      button "[Forwards from the first column" ext check flags selectable at 2 15 size 34 1 id 4
      button "[Selected columns only" ext check flags selectable at 37 15 size 21 1 id 5
      button "OK" flags selectable|exit|default at 24 17 size 10 1 id 6
      button "Cancel" flags selectable|exit at 36 17 size 10 1 id 7
      button "[Add" flags selectable at 44 3 size 14 1 id 8
      button "[Delete" flags selectable at 44 5 size 14 1 id 9
      string "[Known definitions:" at 2 2 size 30 1 id 10
      string "Defi[nition, for example X/Y,DEV:" at 2 12 size 40 1 id 11
      button "Help" flags selectable|help at 48 17 size 10 1 id 12
    }
  }
}

block RSCNEW {
  # A new document: 2 a drawing, 3 a worksheet.
  tree 0 {
    box at 0 0 size 40 6 {
      string "New" ext title at 0 0 size 0 0 id 1
      button "[Drawing" flags selectable|exit at 2 3 size 11 1 id 2
      button "[Worksheet" flags selectable|exit|default at 15 3 size 11 1 id 3
      button "Cancel" flags selectable|exit at 28 3 size 10 1 id 4
    }
  }
}

# Texts of the commands' panels.
string 0x04D20030 kStrOptionsUsed "%ld %s and %ld %s hold data."
string 0x04D20031 kStrOptionsLimits "A worksheet holds at most %ld lines and %ld columns."
string 0x04D2002C kStrColumnSingular "column"
string 0x04D2002D kStrColumnPlural "columns"
string 0x04D2002E kStrLineSingular "line"
string 0x04D2002F kStrLinePlural "lines"
string 0x04D2001D kStrFillListFirst "January"
string 0x04D2001E "February"
string 0x04D2001F "March"
string 0x04D20020 "April"
string 0x04D20021 "May"
string 0x04D20022 "June"
string 0x04D20023 "July"
string 0x04D20024 "August"
string 0x04D20025 "September"
string 0x04D20026 "October"
string 0x04D20027 "November"
string 0x04D20028 "December"
