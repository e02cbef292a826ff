# The option dialogs of the chart kinds. Object numbers are the ones the
# code (app/chart/kinddialogs.cpp) names; hidden strings keep the numbers of
# objects a dialog does not show.

# Pie chart: subkinds 1 to 6 (2-7), percentages (9).
block RSCTORT {
  tree 0 {
    box at 0 0 size 44 15 {
      string "Pie chart" ext title at 0 0 size 0 0 id 1
      button "[Flat pie" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 2
      button "[Tilted pie" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 3
      button "Pie of the [X values" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 4
      button "Flat, slices [apart" ext check flags selectable|radio|touchexit at 2 6 size 30 1 id 5
      button "Tilted, slices a[part" ext check flags selectable|radio|touchexit at 2 7 size 30 1 id 6
      button "X values, slices apa[rt" ext check flags selectable|radio|touchexit at 2 8 size 30 1 id 7
      string "Values:" at 2 10 size 20 1 id 8
      button "Show as [percentages" ext check flags selectable|touchexit at 2 11 size 30 1 id 9
      button "OK" flags selectable|exit|default at 6 13 size 10 1 id 10
      button "Cancel" flags selectable|exit at 18 13 size 10 1 id 11
      button "Help" flags selectable|help at 30 13 size 8 1 id 12
    }
  }
}

# Line chart: ten subkinds (3-7, 13-17), symbols (23), percentages (24).
block RSCLINE {
  tree 0 {
    box at 0 0 size 66 18 {
      string "Line chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 62 8 id 2 {
        button "[Lines" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "[Filled to zero" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "[Areas" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "[Steps" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
        button "[Points" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 7
        string "" flags hidden at 0 0 size 1 1 id 8
        string "" flags hidden at 0 0 size 1 1 id 9
        string "" flags hidden at 0 0 size 1 1 id 10
        string "" flags hidden at 0 0 size 1 1 id 11
        string "" flags hidden at 0 0 size 1 1 id 12
        button "[Ribbons" ext check flags selectable|radio|touchexit at 32 1 size 30 1 id 13
        button "Ribbons without thic[kness" ext check flags selectable|radio|touchexit at 32 2 size 30 1 id 14
        button "Areas in [depth" ext check flags selectable|radio|touchexit at 32 3 size 30 1 id 15
        button "Filled st[eps" ext check flags selectable|radio|touchexit at 32 4 size 30 1 id 16
        button "[Band of the last two" ext check flags selectable|radio|touchexit at 32 5 size 30 1 id 17
      }
      string "Options" ext group at 2 11 size 62 4 id 18 {
        string "" flags hidden at 0 0 size 1 1 id 19
        string "" flags hidden at 0 0 size 1 1 id 20
        string "" flags hidden at 0 0 size 1 1 id 21
        string "" flags hidden at 0 0 size 1 1 id 22
        button "S[ymbols" ext check flags selectable|touchexit at 2 1 size 24 1 id 23
        button "Per[centages of the line sum" ext check flags selectable|touchexit at 28 1 size 32 1 id 24
      }
      button "OK" flags selectable|exit|default at 30 16 size 10 1 id 25
      button "Cancel" flags selectable|exit at 42 16 size 10 1 id 26
      button "Help" flags selectable|help at 54 16 size 8 1 id 27
    }
  }
}

# Table chart: layouts (3-6), boxes (7), equal widths (8), centred columns (9), scale (11).
block RSCTAB {
  tree 0 {
    box at 0 0 size 48 17 {
      string "Table chart" ext title at 0 0 size 0 0 id 1
      string "Layout" ext group at 2 2 size 44 6 id 2 {
        button "[One block" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "Split [across" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "Split [down" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "Split [both ways" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
      }
      button "Box every [line and column" ext check flags selectable|touchexit at 2 9 size 30 1 id 7
      button "[Equal column widths" ext check flags selectable|touchexit at 2 10 size 30 1 id 8
      button "[Centred columns" ext check flags selectable|touchexit at 2 11 size 30 1 id 9
      string "[Scale:" at 2 13 size 10 1 id 10
      ftext "" valid "XXXXXXXX" flags editable at 13 13 size 8 1 id 11
      string "(1 to 5)" at 23 13 size 12 1 id 12
      button "OK" flags selectable|exit|default at 8 15 size 10 1 id 13
      button "Cancel" flags selectable|exit at 20 15 size 10 1 id 14
      button "Help" flags selectable|help at 32 15 size 8 1 id 15
    }
  }
}

# 3D line chart: subkinds (3-7), symbols (16).
block RSC3DLIN {
  tree 0 {
    box at 0 0 size 44 15 {
      string "3D line chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 40 7 id 2 {
        button "[Lines" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "[Filled to zero" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "[Points" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "[Steps" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
        button "Filled st[eps" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 7
        string "" flags hidden at 0 0 size 1 1 id 8
        string "" flags hidden at 0 0 size 1 1 id 9
        string "" flags hidden at 0 0 size 1 1 id 10
        string "" flags hidden at 0 0 size 1 1 id 11
        string "" flags hidden at 0 0 size 1 1 id 12
      }
      button "OK" flags selectable|exit|default at 6 13 size 10 1 id 13
      button "Cancel" flags selectable|exit at 18 13 size 10 1 id 14
      button "Help" flags selectable|help at 30 13 size 8 1 id 15
      button "S[ymbols" ext check flags selectable|touchexit at 2 10 size 30 1 id 16
    }
  }
}

# Profile chart: subkinds (3-7), orientation (13, 14), symbols (15).
block RSCPROF {
  tree 0 {
    box at 0 0 size 48 18 {
      string "Profile chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 44 7 id 2 {
        button "[Lines" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "Lines and [marks" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "[Points" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "[Bands" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
        button "Bands with p[oints" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 7
      }
      string "Orientation" ext group at 2 10 size 44 3 id 8 {
        string "" flags hidden at 0 0 size 1 1 id 9
        string "" flags hidden at 0 0 size 1 1 id 10
        string "" flags hidden at 0 0 size 1 1 id 11
        string "" flags hidden at 0 0 size 1 1 id 12
        button "[Upright" ext check flags selectable|radio|touchexit at 2 1 size 18 1 id 13
        button "[Across" ext check flags selectable|radio|touchexit at 22 1 size 18 1 id 14
      }
      button "S[ymbols" ext check flags selectable|touchexit at 2 14 size 30 1 id 15
      button "OK" flags selectable|exit|default at 10 16 size 10 1 id 16
      button "Cancel" flags selectable|exit at 22 16 size 10 1 id 17
      button "Help" flags selectable|help at 34 16 size 8 1 id 18
    }
  }
}

# Special chart types: ten subkinds (3-7, 13-17), orientation (26, 27).
block RSCSPTYP {
  tree 0 {
    box at 0 0 size 66 17 {
      string "Special chart types" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 62 8 id 2 {
        button "[Radar" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "Radar, p[oints only" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "[Bubbles" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "[Vectors" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
        button "[Triangle diagram" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 7
        string "" flags hidden at 0 0 size 1 1 id 8
        string "" flags hidden at 0 0 size 1 1 id 9
        string "" flags hidden at 0 0 size 1 1 id 10
        string "" flags hidden at 0 0 size 1 1 id 11
        string "" flags hidden at 0 0 size 1 1 id 12
        button "Bo[x plots" ext check flags selectable|radio|touchexit at 32 1 size 30 1 id 13
        button "[Min-max bars" ext check flags selectable|radio|touchexit at 32 2 size 30 1 id 14
        button "Box plots, [grouped" ext check flags selectable|radio|touchexit at 32 3 size 30 1 id 15
        button "Vectors with [symbols" ext check flags selectable|radio|touchexit at 32 4 size 30 1 id 16
        button "R[ose diagram" ext check flags selectable|radio|touchexit at 32 5 size 30 1 id 17
      }
      string "" flags hidden at 0 1 size 1 1 id 18
      string "" flags hidden at 0 1 size 1 1 id 19
      string "" flags hidden at 0 1 size 1 1 id 20
      string "" flags hidden at 0 1 size 1 1 id 21
      string "" flags hidden at 0 1 size 1 1 id 22
      button "OK" flags selectable|exit|default at 30 15 size 10 1 id 23
      button "Cancel" flags selectable|exit at 42 15 size 10 1 id 24
      string "Orientation" ext group at 2 11 size 62 3 id 25 {
        button "[Upright" ext check flags selectable|radio|touchexit at 2 1 size 18 1 id 26
        button "[Across" ext check flags selectable|radio|touchexit at 32 1 size 18 1 id 27
      }
      button "Help" flags selectable|help at 54 15 size 8 1 id 28
    }
  }
}

# Bar chart: ten subkinds, orientation (23, 24), column shape (26-30), options (32, 33).
block RSCBALK {
  tree 0 {
    box at 0 0 size 66 23 {
      string "Bar chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 62 8 id 2 {
        button "[Bars" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "Bars from a [base value" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "[Stacked bars" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "[Means with errors" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
        button "[Floating bars" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 7
        string "" flags hidden at 0 0 size 1 1 id 8
        string "" flags hidden at 0 0 size 1 1 id 9
        string "" flags hidden at 0 0 size 1 1 id 10
        string "" flags hidden at 0 0 size 1 1 id 11
        string "" flags hidden at 0 0 size 1 1 id 12
        button "3D [columns" ext check flags selectable|radio|touchexit at 32 1 size 30 1 id 13
        button "3D columns from a base [value" ext check flags selectable|radio|touchexit at 32 2 size 30 1 id 14
        button "3D stac[ked columns" ext check flags selectable|radio|touchexit at 32 3 size 30 1 id 15
        button "3D columns in [depth" ext check flags selectable|radio|touchexit at 32 4 size 30 1 id 16
        button "3D f[loating columns" ext check flags selectable|radio|touchexit at 32 5 size 30 1 id 17
      }
      string "" flags hidden at 0 1 size 1 1 id 18
      string "" flags hidden at 0 1 size 1 1 id 19
      string "" flags hidden at 0 1 size 1 1 id 20
      string "" flags hidden at 0 1 size 1 1 id 21
      string "Orientation" ext group at 2 11 size 28 4 id 22 {
        button "[Vertical" ext check flags selectable|radio|touchexit at 2 1 size 24 1 id 23
        button "[Horizontal" ext check flags selectable|radio|touchexit at 2 2 size 24 1 id 24
      }
      string "Columns" ext group at 32 11 size 32 6 id 25 {
        button "P[rism" ext check flags selectable|radio|touchexit at 2 1 size 14 1 id 26
        button "P[yramid" ext check flags selectable|radio|touchexit at 2 2 size 14 1 id 27
        button "[Tube" ext check flags selectable|radio|touchexit at 2 3 size 14 1 id 28
        string "Si[des:" at 17 1 size 7 1 id 29
        ibox ext spin flags editable at 24 1 size 6 1 id 30
        string "" flags hidden at 0 0 size 1 1 id 31
      }
      button "Grid on the [walls" ext check flags selectable|touchexit at 2 16 size 28 1 id 32
      button "Per[centages" ext check flags selectable|touchexit at 2 17 size 28 1 id 33
      button "OK" flags selectable|exit|default at 30 21 size 10 1 id 34
      button "Cancel" flags selectable|exit at 42 21 size 10 1 id 35
      button "Help" flags selectable|help at 54 21 size 8 1 id 36
    }
  }
}

# Polar chart: subkinds (3-5), angle unit (10-12), start angle (14), direction (15), symbols (18).
block RSCPOLAR {
  tree 0 {
    box at 0 0 size 50 18 {
      string "Polar chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 22 5 id 2 {
        button "[Lines" ext check flags selectable|radio|touchexit at 2 1 size 18 1 id 3
        button "[Vectors" ext check flags selectable|radio|touchexit at 2 2 size 18 1 id 4
        button "[Points" ext check flags selectable|radio|touchexit at 2 3 size 18 1 id 5
      }
      string "" flags hidden at 0 1 size 1 1 id 6
      string "" flags hidden at 0 1 size 1 1 id 7
      string "" flags hidden at 0 1 size 1 1 id 8
      string "Angles in" ext group at 26 2 size 22 5 id 9 {
        button "[Degrees" ext check flags selectable|radio|touchexit at 2 1 size 18 1 id 10
        button "[Radians" ext check flags selectable|radio|touchexit at 2 2 size 18 1 id 11
        button "[Grads" ext check flags selectable|radio|touchexit at 2 3 size 18 1 id 12
      }
      string "S[tart angle:" at 2 9 size 14 1 id 13
      ibox ext spin flags editable at 17 9 size 8 1 id 14
      button "[Clockwise" ext check flags selectable|touchexit at 2 11 size 20 1 id 15
      string "degrees" at 27 9 size 10 1 id 16
      string "" flags hidden at 0 1 size 1 1 id 17
      button "S[ymbols" ext check flags selectable|touchexit at 2 12 size 20 1 id 18
      button "OK" flags selectable|exit|default at 12 16 size 10 1 id 19
      button "Cancel" flags selectable|exit at 24 16 size 10 1 id 20
      button "Help" flags selectable|help at 36 16 size 8 1 id 21
    }
  }
}

# Surface and 3D point charts: subkinds (2-9), display (12-22), options (27-32), grid data file (26).
block RSCFLAEC {
  tree 0 {
    box at 0 0 size 68 23 {
      string "Surface chart" ext title at 0 0 size 0 0 id 1
      button "[Surface" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 2
      button "Surface, lines along [X" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 3
      button "Surface, lines along [Y" ext check flags selectable|radio|touchexit at 2 5 size 30 1 id 4
      button "Surface, [mesh" ext check flags selectable|radio|touchexit at 2 6 size 30 1 id 5
      button "3D [points" ext check flags selectable|radio|touchexit at 2 7 size 30 1 id 6
      button "3D points, drop [lines" ext check flags selectable|radio|touchexit at 2 8 size 30 1 id 7
      button "3D points, [error bars" ext check flags selectable|radio|touchexit at 2 9 size 30 1 id 8
      button "Drop lines and e[rror bars" ext check flags selectable|radio|touchexit at 2 10 size 30 1 id 9
      string "" flags hidden at 0 1 size 1 1 id 10
      string "" flags hidden at 0 1 size 1 1 id 11
      string "Points" ext group at 36 2 size 30 5 id 12 {
        button "As s[ymbols" ext check flags selectable|radio|touchexit at 2 1 size 24 1 id 13
        button "As a s[urface" ext check flags selectable|radio|touchexit at 2 2 size 24 1 id 14
        string "of the grid points" at 2 3 size 24 1 id 15
      }
      string "Surface" ext group at 36 8 size 30 4 id 16 {
        string "" flags hidden at 0 0 size 1 1 id 17
        button "Smoot[h" ext check flags selectable|radio|touchexit at 2 1 size 24 1 id 18
        button "Fac[eted" ext check flags selectable|radio|touchexit at 2 2 size 24 1 id 19
      }
      string "Symbol si[ze:" at 36 13 size 13 1 id 20
      ftext "" valid "XXXXXXXX" flags editable at 50 13 size 8 1 id 21
      string "" at 60 13 size 6 1 id 22
      button "OK" flags selectable|exit|default at 34 21 size 10 1 id 23
      button "Cancel" flags selectable|exit at 46 21 size 10 1 id 24
      button "Help" flags selectable|help at 58 21 size 8 1 id 25
      button "Grid [data file..." flags selectable at 2 21 size 24 1 id 26
      button "[Filled" ext check flags selectable|touchexit at 2 12 size 30 1 id 27
      button "Without [walls" ext check flags selectable|touchexit at 2 13 size 30 1 id 28
      button "[Joining lines" ext check flags selectable|touchexit at 2 14 size 30 1 id 29
      button "Sym[bols on points" ext check flags selectable|touchexit at 2 15 size 30 1 id 30
      button "[Drop lines" ext check flags selectable|touchexit at 2 16 size 30 1 id 31
      button "Show the data p[oints" ext check flags selectable|touchexit at 2 17 size 30 1 id 32
    }
  }
}

# Iso-line chart: subkinds (3-6), filled (7), grid data file (11).
block RSCISO {
  tree 0 {
    box at 0 0 size 46 15 {
      string "Iso-line chart" ext title at 0 0 size 0 0 id 1
      string "Kind" ext group at 2 2 size 42 6 id 2 {
        button "[Lines" ext check flags selectable|radio|touchexit at 2 1 size 30 1 id 3
        button "Lines with [values" ext check flags selectable|radio|touchexit at 2 2 size 30 1 id 4
        button "Lines over a [surface" ext check flags selectable|radio|touchexit at 2 3 size 30 1 id 5
        button "Lines and [colours" ext check flags selectable|radio|touchexit at 2 4 size 30 1 id 6
      }
      button "[Filled between the lines" ext check flags selectable|touchexit at 2 9 size 30 1 id 7
      button "OK" flags selectable|exit|default at 6 13 size 10 1 id 8
      button "Cancel" flags selectable|exit at 18 13 size 10 1 id 9
      button "Help" flags selectable|help at 30 13 size 8 1 id 10
      button "Grid [data file..." flags selectable at 2 11 size 24 1 id 11
    }
  }
}

string 0x0EA10E00 kStrGridDataFileName "GRIDDATA.TXT"
