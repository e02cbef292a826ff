# The chart property dialogs: per-kind settings forms, axis notebook, lettering.

string 0x0EA1002F kStrAxisWord "axis"
string 0x0EA1005A kStrScaleLinear "Linear"
string 0x0EA1005B kStrScaleLog10 "Log, base 10"
string 0x0EA1005C kStrScaleLn "Log, base e"
string 0x0EA1005D kStrScaleLog2 "Log, base 2"
string 0x0EA10F40 kStrAxisCaptionX "X-%s %d"
string 0x0EA10F41 kStrAxisCaptionY "Y-%s %d"
string 0x0EA10F42 kStrAxisCaptionZ "Z-%s %d"

alert 0x0EA10000 kAlertAxisEmptyRange {
  icon 2
  text "The minimum and the maximum of the axis must differ."
  buttons "OK"
  default 0
}

alert 0x0EA10001 kAlertAxisLogBounds {
  icon 2
  text "A logarithmic axis needs a minimum and a maximum above 0."
  buttons "OK"
  default 0
}

alert 0x0EA10038 kAlertCurveOrderTooHigh {
  icon 2
  text "The order of a regression curve is at most %d; %d is used."
  buttons "OK"
  default 0
}

alert 0x0EA10056 kAlertIsoLevelRange {
  icon 2
  text "The highest value must lie above the lowest."
  buttons "OK"
  default 0
}

alert 0x0EA10057 kAlertIsoLevelCount {
  icon 2
  text "At most %d level intervals can be drawn; a step that gives 30 is proposed."
  buttons "OK"
  default 0
}

block RSCSPEC {
  # Only the object numbers are fixed; the code names them.
  # Bars: 4 width, 7 depth (percent), 10 symbol size, 13 inner offset, 17 base value, 16 frame, 18 filled, 19 OK.
  tree 0 {
    box at 0 0 size 60 18 {
      string "Bar chart" ext title at 0 0 size 0 0 id 1
      string "Columns" at 2 3 size 30 1 id 2
      string "Column [width:" at 2 5 size 20 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 5 size 8 1 id 4
      string "% of the space" at 32 5 size 16 1 id 5
      string "[Depth:" at 2 7 size 20 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 7 size 8 1 id 7
      string "% of the width" at 32 7 size 16 1 id 8
      string "S[ymbol size:" at 2 9 size 20 1 id 9
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 9 size 8 1 id 10
      string "" at 32 9 size 8 1 id 11
      string "[Inner offset:" at 2 11 size 20 1 id 12
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 11 size 8 1 id 13
      string "" at 32 11 size 8 1 id 14
      string "Base [value:" at 2 13 size 20 1 id 15
      button "Plot [frame" ext check flags selectable at 42 11 size 16 1 id 16
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 13 size 12 1 id 17
      button "[Filled" ext check flags selectable at 42 13 size 16 1 id 18
      button "OK" flags selectable|exit|default at 36 16 size 10 1 id 19
      button "Cancel" flags selectable|exit at 48 16 size 10 1 id 20
      button "Help" flags selectable|help at 2 16 size 10 1 id 21
    }
  }
  # XY: 3-8 lines and symbols, 10-18 curves, 20 and 22 the fit range, 24 symbol size,
  # 27 symbol count, 30 ribbon width; 32 OK, 33 OK with the fit settings.
  tree 1 {
    box at 0 0 size 72 25 {
      string "Lines and curves" ext title at 0 0 size 0 0 id 1
      string "Lines and symbols" at 2 3 size 32 1 id 2
      button "[Symbols" ext check flags selectable|touchexit at 2 5 size 32 1 id 3
      button "S[ymbols with labels" ext check flags selectable|touchexit at 2 7 size 32 1 id 4
      button "Connecting [lines" ext check flags selectable at 2 9 size 32 1 id 5
      button "Plot [frame" ext check flags selectable at 2 13 size 32 1 id 6
      button "[Filled" ext check flags selectable at 2 15 size 32 1 id 7
      button "Lines to the [X axis" ext check flags selectable at 2 11 size 32 1 id 8
      string "Curves through the data" at 37 3 size 33 1 id 9
      button "Sm[oothing" ext check flags selectable|touchexit at 37 5 size 16 1 id 10
      string "Passes:" at 54 5 size 9 1 id 11
      ftext "" valid "9999" flags editable at 64 5 size 6 1 id 12
      button "Spli[ne" ext check flags selectable|touchexit at 37 7 size 33 1 id 13
      button "Linear re[gression" ext check flags selectable|touchexit at 37 9 size 33 1 id 14
      button "Poly[nomial regression" ext check flags selectable|touchexit at 37 11 size 33 1 id 15
      string "Order:" at 54 13 size 9 1 id 16
      ftext "" valid "999" flags editable at 64 13 size 6 1 id 17
      button "Nonlinear fi[t" ext check flags selectable|touchexit at 37 15 size 33 1 id 18
      string "Fit f[rom:" at 37 17 size 10 1 id 19
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 48 17 size 22 1 id 20
      string "Fit t[o:" at 37 19 size 10 1 id 21
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 48 19 size 22 1 id 22
      string "Symbol si[ze:" at 2 17 size 15 1 id 23
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 18 17 size 9 1 id 24
      string "" at 28 17 size 7 1 id 25
      string "Symbol [count:" at 2 19 size 15 1 id 26
      ftext "" valid "99999" flags editable at 18 19 size 9 1 id 27
      string "points" at 28 19 size 7 1 id 28
      string "Ribbon [width:" at 2 21 size 15 1 id 29
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 18 21 size 9 1 id 30
      string "" at 28 21 size 7 1 id 31
      button "OK" flags selectable|exit|default at 44 23 size 8 1 id 32
      button "OK, fit s[ettings..." flags selectable|exit at 22 23 size 20 1 id 33
      button "Cancel" flags selectable|exit at 54 23 size 8 1 id 34
      button "Help" flags selectable|help at 63 23 size 7 1 id 35
    }
  }
  # Line variants: 4 depth, 7 gap, 10 width, 12 frame, 13 filled, 14 OK.
  tree 2 {
    box at 0 0 size 56 15 {
      string "Ribbons and areas" ext title at 0 0 size 0 0 id 1
      string "Sizes" at 2 3 size 30 1 id 2
      string "[Depth:" at 2 5 size 12 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 15 5 size 10 1 id 4
      string "" at 26 5 size 8 1 id 5
      string "[Gap:" at 2 7 size 12 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 15 7 size 10 1 id 7
      string "" at 26 7 size 8 1 id 8
      string "[Width:" at 2 9 size 12 1 id 9
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 15 9 size 10 1 id 10
      string "" at 26 9 size 8 1 id 11
      button "Plot [frame" ext check flags selectable at 36 5 size 18 1 id 12
      button "[Filled" ext check flags selectable at 36 7 size 18 1 id 13
      button "OK" flags selectable|exit|default at 32 13 size 10 1 id 14
      button "Cancel" flags selectable|exit at 44 13 size 10 1 id 15
      button "Help" flags selectable|help at 2 13 size 10 1 id 16
    }
  }
  # Pies: 4 depth, 7 size, 10 label distance, 13 slice offset, 16 start angle,
  # 19-21 the label mode, 23 label size factor, 25 values, 29 clockwise, 30 filled, 26 OK.
  tree 3 {
    box at 0 0 size 66 20 {
      string "Pie chart" ext title at 0 0 size 0 0 id 1
      string "Pie" at 2 3 size 30 1 id 2
      string "[Depth:" at 2 5 size 18 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 5 size 9 1 id 4
      string "" at 31 5 size 6 1 id 5
      string "[Size:" at 2 7 size 18 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 7 size 9 1 id 7
      string "" at 31 7 size 6 1 id 8
      string "[Label distance:" at 2 9 size 18 1 id 9
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 9 size 9 1 id 10
      string "" at 31 9 size 6 1 id 11
      string "Slice [offset:" at 2 11 size 18 1 id 12
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 11 size 9 1 id 13
      string "%" at 31 11 size 6 1 id 14
      string "Start a[ngle:" at 2 13 size 18 1 id 15
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 13 size 9 1 id 16
      string "degrees" at 31 13 size 8 1 id 17
      box at 40 5 size 24 3 id 18 {
        button "Labels [beside" ext check flags selectable|radio at 1 0 size 22 1 id 19
        button "Labels [inside" ext check flags selectable|radio at 1 1 size 22 1 id 20
        button "Labels in the le[gend" ext check flags selectable|radio at 1 2 size 22 1 id 21
      }
      string "Label si[ze:" at 2 15 size 18 1 id 22
      ftext "" valid "9999" flags editable at 21 15 size 9 1 id 23
      string "%" at 31 15 size 6 1 id 24
      button "Show [values" ext check flags selectable at 40 9 size 24 1 id 25
      button "OK" flags selectable|exit|default at 42 18 size 10 1 id 26
      button "Cancel" flags selectable|exit at 54 18 size 10 1 id 27
      button "Help" flags selectable|help at 2 18 size 10 1 id 28
      button "[Clockwise" ext check flags selectable at 40 11 size 24 1 id 29
      button "[Filled" ext check flags selectable at 40 13 size 24 1 id 30
    }
  }
  # Bubbles: 3 largest bubble, 5 largest value, 6 points only, 7 reference lines
  # at 8 and 9, 11 and 12 size by area or diameter, 18-20 shape, 21 filled, 22 frame, 23 OK.
  tree 4 {
    box at 0 0 size 66 19 {
      string "Bubble chart" ext title at 0 0 size 0 0 id 1
      string "Largest bubble [size:" at 2 4 size 22 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 25 4 size 9 1 id 3
      string "" at 35 4 size 3 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 25 6 size 9 1 id 5
      button "[Points only" ext check flags selectable at 2 8 size 32 1 id 6
      button "[Reference lines" ext check flags selectable|touchexit at 2 10 size 32 1 id 7
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 17 12 size 12 1 id 8
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 17 14 size 12 1 id 9
      box at 40 4 size 24 2 id 10 {
        button "Size by [area" ext check flags selectable|radio at 1 0 size 22 1 id 11
        button "Size by [diameter" ext check flags selectable|radio at 1 1 size 22 1 id 12
      }
      string "For the [value:" at 2 6 size 22 1 id 13
      string "Bubbles" at 40 3 size 24 1 id 14
      string "At [X:" at 4 12 size 12 1 id 15
      string "At [Y:" at 4 14 size 12 1 id 16
      box at 40 7 size 24 3 id 17 {
        button "[Circles" ext check flags selectable|radio at 1 0 size 22 1 id 18
        button "S[quares" ext check flags selectable|radio at 1 1 size 22 1 id 19
        button "[Triangles" ext check flags selectable|radio at 1 2 size 22 1 id 20
      }
      button "[Filled" ext check flags selectable at 40 11 size 24 1 id 21
      button "Plot [frame" ext check flags selectable at 40 13 size 24 1 id 22
      button "OK" flags selectable|exit|default at 42 17 size 10 1 id 23
      button "Cancel" flags selectable|exit at 54 17 size 10 1 id 24
      button "Help" flags selectable|help at 2 17 size 10 1 id 25
    }
  }
  # Radar: 5 diameter, 7 label distance, 16 start angle, 9-14 switches, 18 OK.
  tree 5 {
    box at 0 0 size 60 18 {
      string "Radar chart" ext title at 0 0 size 0 0 id 1
      string "[Diameter:" at 2 4 size 16 1 id 2
      string "" at 29 4 size 6 1 id 3
      string "[Label distance:" at 2 6 size 16 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 19 4 size 9 1 id 5
      string "" at 29 6 size 6 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 19 6 size 9 1 id 7
      string "Display" at 38 3 size 20 1 id 8
      button "[Clockwise" ext check flags selectable at 38 4 size 20 1 id 9
      button "[Percent values" ext check flags selectable at 38 6 size 20 1 id 10
      button "Plot [frame" ext check flags selectable at 38 8 size 20 1 id 11
      button "[Filled" ext check flags selectable at 38 10 size 20 1 id 12
      button "[Symbols" ext check flags selectable at 38 12 size 20 1 id 13
      button "[Grid" ext check flags selectable at 38 14 size 20 1 id 14
      string "Start a[ngle:" at 2 8 size 16 1 id 15
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 19 8 size 9 1 id 16
      string "degrees" at 29 8 size 8 1 id 17
      button "OK" flags selectable|exit|default at 36 16 size 10 1 id 18
      button "Cancel" flags selectable|exit at 48 16 size 10 1 id 19
      button "Help" flags selectable|help at 2 16 size 10 1 id 20
    }
  }
  # Iso-lines: 3 automatic levels, 4-6 lowest, highest, step, 11 labels with
  # 12 font, 14 spacing, 17 text; 19 tick marks with 20 spacing, 22 length;
  # 26 frame, 27 data points, 28 smoothed lines, 29 OK.
  tree 6 {
    box at 0 0 size 72 23 {
      string "Iso-lines" ext title at 0 0 size 0 0 id 1
      string "Levels" at 2 3 size 32 1 id 2
      button "[Automatic levels" ext check flags selectable|touchexit at 2 4 size 32 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 13 6 size 20 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 13 8 size 20 1 id 5
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 13 10 size 20 1 id 6
      string "[Lowest:" at 2 6 size 10 1 id 7
      string "[Highest:" at 2 8 size 10 1 id 8
      string "St[ep:" at 2 10 size 10 1 id 9
      string "Lines" at 37 3 size 33 1 id 10
      button "Level la[bels" ext check flags selectable|touchexit at 2 13 size 32 1 id 11
      button "Label [font..." flags selectable at 2 19 size 16 1 id 12
      string "Label s[pacing:" at 2 15 size 13 1 id 13
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 16 15 size 10 1 id 14
      string "" at 27 15 size 6 1 id 15
      string "Label te[xt:" at 2 17 size 13 1 id 16
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 16 17 size 17 1 id 17
      string "Labels" at 2 12 size 32 1 id 18
      button "[Tick marks on the lines" ext check flags selectable|touchexit at 37 6 size 33 1 id 19
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 53 8 size 10 1 id 20
      string "" at 64 8 size 6 1 id 21
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 53 10 size 10 1 id 22
      string "" at 64 10 size 6 1 id 23
      string "Tick spa[cing:" at 39 8 size 13 1 id 24
      string "Tick le[ngth:" at 39 10 size 13 1 id 25
      button "Plot f[rame" ext check flags selectable at 37 12 size 33 1 id 26
      button "Show data [points" ext check flags selectable at 37 14 size 33 1 id 27
      button "S[moothed lines" ext check flags selectable|touchexit at 37 4 size 33 1 id 28
      button "OK" flags selectable|exit|default at 48 21 size 10 1 id 29
      button "Cancel" flags selectable|exit at 60 21 size 10 1 id 30
      button "Help" flags selectable|help at 2 21 size 10 1 id 31
    }
  }
  # Vectors: 3 longest arrow, 5 largest value, 8 frame, 11-13 angle unit,
  # 14 start angle, 15 clockwise, 18 OK.
  tree 7 {
    box at 0 0 size 60 17 {
      string "Vector plot" ext title at 0 0 size 0 0 id 1
      string "Longest [arrow:" at 2 4 size 18 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 4 size 9 1 id 3
      string "" at 31 4 size 6 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 6 size 9 1 id 5
      string "For the [value:" at 2 6 size 18 1 id 6
      string "Display" at 2 8 size 30 1 id 7
      button "Plot [frame" ext check flags selectable at 2 10 size 30 1 id 8
      string "Angle unit" at 38 3 size 20 1 id 9
      box at 38 4 size 20 3 id 10 {
        button "[Degrees" ext check flags selectable|radio at 1 0 size 18 1 id 11
        button "[Radians" ext check flags selectable|radio at 1 1 size 18 1 id 12
        button "[Grads" ext check flags selectable|radio at 1 2 size 18 1 id 13
      }
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 21 12 size 9 1 id 14
      button "[Clockwise" ext check flags selectable at 38 8 size 20 1 id 15
      string "Start a[ngle:" at 2 12 size 18 1 id 16
      string "degrees" at 31 12 size 8 1 id 17
      button "OK" flags selectable|exit|default at 36 15 size 10 1 id 18
      button "Cancel" flags selectable|exit at 48 15 size 10 1 id 19
      button "Help" flags selectable|help at 2 15 size 10 1 id 20
    }
  }
  # Roses: 3-5 angle unit, 6 start angle, 7 clockwise, 10-12 and 14 switches, 15 sectors, 16 OK.
  tree 8 {
    box at 0 0 size 60 17 {
      string "Rose diagram" ext title at 0 0 size 0 0 id 1
      box at 2 4 size 24 3 id 2 {
        button "[Degrees" ext check flags selectable|radio at 1 0 size 22 1 id 3
        button "[Radians" ext check flags selectable|radio at 1 1 size 22 1 id 4
        button "[Grads" ext check flags selectable|radio at 1 2 size 22 1 id 5
      }
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 17 9 size 8 1 id 6
      button "[Clockwise" ext check flags selectable at 34 4 size 24 1 id 7
      string "Start a[ngle:" at 2 9 size 14 1 id 8
      string "[Sectors:" at 2 11 size 14 1 id 9
      button "[Filled" ext check flags selectable at 34 6 size 24 1 id 10
      button "Proportional [areas" ext check flags selectable at 34 8 size 24 1 id 11
      button "[Relative frequencies" ext check flags selectable at 34 10 size 24 1 id 12
      string "degrees" at 26 9 size 7 1 id 13
      button "[Lines only" ext check flags selectable at 34 12 size 24 1 id 14
      ftext "" valid "9999" flags editable at 17 11 size 8 1 id 15
      button "OK" flags selectable|exit|default at 36 15 size 10 1 id 16
      button "Cancel" flags selectable|exit at 48 15 size 10 1 id 17
      button "Help" flags selectable|help at 2 15 size 10 1 id 18
    }
  }
}

block RSCAXIS {
  # Tree 0 the frame with notebook 2 and OK 3; trees 1-3 the pages: scale,
  # lines and ticks, text. A page shows its second row at the top.
  tree 0 {
    box at 0 0 size 73 23 {
      string "" ext title at 0 0 size 0 0 id 1
      ibox ext notebook at 2 3+2 size 68 16 id 2
      button "OK" flags selectable|exit|default at 41 21 size 10 1 id 3
      button "Cancel" flags selectable|exit at 52 21 size 10 1 id 4
      button "Help" flags selectable|help at 63 21 size 9 1 id 5
    }
  }
  tree 1 {
    box at 0 0 size 58 17 {
      string "Scale" ext title at 0 0 size 0 0 id 1
      string "[Minimum:" at 2 3 size 10 1 id 2
      string "Ma[ximum:" at 2 5 size 10 1 id 3
      string "[Length:" at 2 7 size 10 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 13 3 size 15 1 id 5
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 13 5 size 15 1 id 6
      string "T[ype:" at 2 9 size 10 1 id 7
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 13 7 size 9 1 id 8
      button "S[wap limits" flags selectable at 13 11 size 15 1 id 9
      string "" at 23 7 size 5 1 id 10
      string "Ticks" at 31 3 size 25 1 id 11
      button "[Automatic ticks" ext check flags selectable|touchexit at 31 5 size 25 1 id 12
      string "Minor [intervals:" at 31 13 size 14 1 id 13
      ibox ext dropdown at 13 9 size 15 1 id 14
      string "[Origin:" at 31 9 size 14 1 id 15
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 46 9 size 10 1 id 16
      string "Tick [step:" at 31 7 size 14 1 id 17
      ftext "" valid "XXXXXXXXXXXXXXXXXXX" flags editable at 46 7 size 10 1 id 18
      string "a step" at 51 13 size 6 1 id 19
      ftext "" valid "99" flags editable at 46 13 size 4 1 id 20
      string "[Decimals:" at 31 11 size 14 1 id 21
      ftext "" valid "99" flags editable at 46 11 size 5 1 id 22
    }
  }
  tree 2 {
    box at 0 0 size 58 17 {
      string "Lines" ext title at 0 0 size 0 0 id 1
      string "Grid and walls" at 2 3 size 26 1 id 2
      button "[Grid lines" ext check flags selectable|touchexit at 2 5 size 26 1 id 3
      button "Grid line [style..." flags selectable at 2 7 size 20 1 id 4
      button "[Wall box" ext check flags selectable|touchexit at 2 9 size 26 1 id 5
      string "Wall [thickness:" at 2 11 size 16 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 19 11 size 6 1 id 7
      string "" at 26 11 size 4 1 id 8
      string "Axis line and ticks" at 31 3 size 25 1 id 9
      button "Ticks on the [positive side" ext check flags selectable at 31 5 size 25 1 id 10
      button "Axis [line style..." flags selectable at 31 7 size 20 1 id 11
      button "[Copy on the far side" ext check flags selectable at 31 9 size 25 1 id 12
      string "Tick l[ength:" at 31 11 size 13 1 id 13
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 45 11 size 6 1 id 14
      string "" at 52 11 size 4 1 id 15
    }
  }
  tree 3 {
    box at 0 0 size 58 17 {
      string "Text" ext title at 0 0 size 0 0 id 1
      string "Tick labels" at 2 3 size 26 1 id 2
      button "Decimal [point" ext check flags selectable at 2 5 size 26 1 id 3
      button "[Exponent notation" ext check flags selectable at 2 7 size 26 1 id 4
      button "Label [font..." flags selectable at 2 9 size 16 1 id 5
      string "Label [distance:" at 2 11 size 16 1 id 6
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 19 11 size 6 1 id 7
      string "" at 26 11 size 4 1 id 8
      string "Axis title" at 31 3 size 25 1 id 9
      string "Title te[xt:" at 2 13 size 12 1 id 10
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 15 13 size 41 1 id 11
      box at 31 4 size 25 5 id 12 {
        button "Along, at the [start" ext check flags selectable|radio at 1 0 size 23 1 id 13
        button "Along, [centred" ext check flags selectable|radio at 1 1 size 23 1 id 14
        button "Along, at the e[nd" ext check flags selectable|radio at 1 2 size 23 1 id 15
        button "Across, at the en[d" ext check flags selectable|radio at 1 3 size 23 1 id 16
        button "Across, cent[red" ext check flags selectable|radio at 1 4 size 23 1 id 17
      }
      button "Title f[ont..." flags selectable at 31 10 size 16 1 id 18
    }
  }
}

block RSCLETT {
  # 2 value labels on, 4 line labels, 6 exponent form, 8 decimal point,
  # 10 decimals, 11 font, 3 OK.
  tree 0 {
    box at 0 0 size 52 19 {
      string "Lettering" ext title at 0 0 size 0 0 id 1
      button "[Value labels at the points" ext check flags selectable|touchexit at 2 3 size 40 1 id 2
      button "OK" flags selectable|exit|default at 28 17 size 10 1 id 3
      button "Show the [line labels instead" ext check flags selectable at 4 5 size 40 1 id 4
      string "Numbers" at 4 7 size 30 1 id 5
      button "[Exponent notation" ext check flags selectable at 4 9 size 30 1 id 6
      string "places" at 23 13 size 10 1 id 7
      button "Decimal [point" ext check flags selectable at 4 11 size 30 1 id 8
      string "[Decimals:" at 4 13 size 12 1 id 9
      ftext "" valid "99" flags editable at 17 13 size 5 1 id 10
      button "Chart [font..." flags selectable at 2 15 size 16 1 id 11
      button "Cancel" flags selectable|exit at 40 17 size 10 1 id 12
      button "Help" flags selectable|help at 2 17 size 10 1 id 13
    }
  }
}
