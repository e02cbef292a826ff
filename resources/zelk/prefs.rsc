# The preferences notebook with its nine pages, and the About box.

block RSCLOGO {
  # 2 and 3 carry the logo's two images and are never shown; 4 paints the
  # logo; 5 the version; 6 a text of the library; 10-13 are set empty. The
  # first row stands for the title bar.
  tree 0 {
    box at 0 0 size 48 14 {
      string "About Zelk" ext title at 0 0 size 0 0 id 1
      image at 2 3 size 8 2 id 2
        bitmap
        "................................................................"
        "................................................................"
        "................................................###............."
        "............................................#######............."
        "...........................................#####................"
        "..........................................###..................."
        "......................###...............###....................."
        "...................########............####....................."
        "................#######.#####.........###......................."
        "..............#####.......#####.....###........................."
        "............#####............####..###.........................."
        "...........###.................######..........................."
        "..........##.....................##............................."
        ".........###...................................................."
        "........##......................................................"
        "........##......................................................"
        "......###......................................................."
        "......##........................................................"
        "......#........................................................."
        "................................................................"
        "................................................................"
        "................................................................"
        "................................................................"
        "................................................................"
      image at 2 3 size 8 2 id 3
        bitmap
        "................................................................"
        "................................................................"
        "...##..........................................................."
        "...##..........................................................."
        "...##.....................................#######..............."
        "...##.....................................#######..............."
        "...##.....................................#######..............."
        "...##...............#######...............#######..............."
        "...##...............#######...............#######..............."
        "...##...............#######...............#######..............."
        "...##...............#######...............#######..............."
        "...##...............#######...............#######..............."
        "...##....#######....#######...............#######..............."
        "...##....#######....#######...............#######..............."
        "...##....#######....#######....#######....#######..............."
        "...##....#######....#######....#######....#######..............."
        "...##....#######....#######....#######....#######..............."
        "...##....#######....#######....#######....#######..............."
        "...##....#######....#######....#######....#######..............."
        "...##....#######....#######....#######....#######..............."
        "...###############################################.............."
        "...###############################################.............."
        "................................................................"
        "................................................................"
      ibox ext userdraw at 2 3 size 7 2 id 4
      string "" at 11 3 size 35 1 id 5
      string "" at 11 4 size 35 1 id 6
      string "Scientific charting and data analysis" at 2 6 size 44 1 id 7
      string "for Linux." at 2 7 size 44 1 id 8
      ibox at 2 8 size 44 4 id 9 {
        string "" at 0 0 size 44 1 id 10
        string "" at 0 1 size 44 1 id 11
        string "" at 0 2 size 44 1 id 12
        string "" at 0 3 size 44 1 id 13
      }
      button "OK" flags selectable|exit|default at 26 12 size 9 1 id 14
      button "Help" flags selectable|help at 37 12 size 9 1 id 15
    }
  }
}

block RSCPREF {
  # Tree 0 the notebook (2) with OK (3); trees 1-9 the pages. Only the
  # object numbers are fixed. A page shows its second row at the top.
  tree 0 {
    # A notebook's box reaches 10 half-cells above and 4 to the left of its
    # place, and the form's title row lies off its client: it
    # starts at (2, 3+2) to show whole. Its tabs stand at its right, beside
    # pages 58 cells wide.
    box at 0 0 size 73 23 {
      string "Preferences" ext title at 0 0 size 0 0 id 1
      ibox ext notebook at 2 3+2 size 68 16 id 2
      button "OK" flags selectable|exit|default at 41 21 size 10 1 id 3
      button "Cancel" flags selectable|exit at 52 21 size 10 1 id 4
      button "Help" flags selectable|help at 63 21 size 9 1 id 5
    }
  }
  # Drawing.
  tree 1 {
    box at 0 0 size 58 17 {
      string "Drawing" ext title at 0 0 size 0 0 id 1
      button "[Keep the drawing tool after each object" ext check flags selectable at 2 3 size 50 1 id 2
      button "[Ask before changing selected objects" ext check flags selectable at 2 5 size 50 1 id 3
      button "[Text attributes..." flags selectable at 2 8 size 22 1 id 4
      button "[Page format..." flags selectable at 26 8 size 22 1 id 5
    }
  }
  # Directories.
  tree 2 {
    box at 0 0 size 58 17 {
      string "Directories" ext title at 0 0 size 0 0 id 1
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 16 3 size 36 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 16 5 size 36 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 16 7 size 36 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 16 9 size 36 1 id 5
      ibox ext dotbutton flags selectable at 53 3 size 2 1 id 6
      ibox ext dotbutton flags selectable at 53 5 size 2 1 id 7
      ibox ext dotbutton flags selectable at 53 7 size 2 1 id 8
      ibox ext dotbutton flags selectable at 53 9 size 2 1 id 9
      string "[Documents:" at 2 3 size 13 1 id 10
      string "[Style sheets:" at 2 5 size 13 1 id 11
      string "[Tables:" at 2 7 size 13 1 id 12
      string "[Command files:" at 2 9 size 13 1 id 13
    }
  }
  # Worksheet.
  tree 3 {
    box at 0 0 size 58 17 {
      string "Worksheet" ext title at 0 0 size 0 0 id 1
      button "[Number line and column titles automatically" ext check flags selectable at 2 3 size 50 1 id 2
      string "New worksheets:" at 2 6 size 20 1 id 3
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 14 9 size 31 1 id 4
      button "[Use a text of their own" ext check flags selectable|touchexit at 2 7 size 40 1 id 5
      string "Te[xt:" at 4 9 size 9 1 id 6
      button "Text [attributes..." flags selectable at 2 12 size 22 1 id 7
    }
  }
  # Chart.
  tree 4 {
    box at 0 0 size 58 17 {
      string "Chart" ext title at 0 0 size 0 0 id 1
      button "[Redraw the chart after each dialog" ext check flags selectable at 2 3 size 50 1 id 2
      button "Colour [2..." flags selectable at 2 5 size 16 1 id 3
      button "Colour [1..." flags selectable at 20 5 size 16 1 id 4
      button "[Text attributes..." flags selectable at 38 5 size 18 1 id 5
      button "Default t[itles..." flags selectable at 2 7 size 20 1 id 6
      string "Chart area" at 2 9 size 20 1 id 7
      string "Left:" at 2 11 size 8 1 id 8
      ftext "" valid "XXXXXXXXXX" flags editable at 10 11 size 11 1 id 9
      string "" at 22 11 size 5 1 id 10
      string "Width:" at 30 11 size 8 1 id 11
      ftext "" valid "XXXXXXXXXX" flags editable at 38 11 size 11 1 id 12
      string "" at 50 11 size 5 1 id 13
      string "Bottom:" at 2 13 size 8 1 id 14
      ftext "" valid "XXXXXXXXXX" flags editable at 10 13 size 11 1 id 15
      string "" at 22 13 size 5 1 id 16
      string "Height:" at 30 13 size 8 1 id 17
      ftext "" valid "XXXXXXXXXX" flags editable at 38 13 size 11 1 id 18
      string "" at 50 13 size 5 1 id 19
    }
  }
  # Start-up.
  tree 5 {
    box at 0 0 size 58 17 {
      string "Start-up" ext title at 0 0 size 0 0 id 1
      string "When no document is named, start with" at 2 3 size 50 1 id 2
      button "an empty [drawing" ext check flags selectable|radio at 4 5 size 30 1 id 3
      button "an empty [worksheet" ext check flags selectable|radio at 4 6 size 30 1 id 4
    }
  }
  # Clipboard.
  tree 6 {
    box at 0 0 size 58 17 {
      string "Clipboard" ext title at 0 0 size 0 0 id 1
      string "Copy offers the drawing as" at 2 3 size 40 1 id 2
      button "a [metafile" ext check flags selectable at 4 4 size 30 1 id 3
      button "a [bitmap" ext check flags selectable at 4 5 size 30 1 id 4
      string "Bitmap colours:" at 2 7 size 40 1 id 5
      button "[2 (black and white)" ext check flags selectable|radio at 4 8 size 30 1 id 6
      button "[16" ext check flags selectable|radio at 4 9 size 30 1 id 7
      button "2[56" ext check flags selectable|radio at 4 10 size 30 1 id 8
      button "[True colour" ext check flags selectable|radio at 4 11 size 30 1 id 9
      ftext "" valid "XXXXX" flags editable at 30 13 size 7 1 id 10
      string "Bitmap [resolution (dpi):" at 2 13 size 27 1 id 11
    }
  }
  # Line styles.
  tree 7 {
    box at 0 0 size 58 17 {
      string "Line styles" ext title at 0 0 size 0 0 id 1
      string "Series 1-8" at 2 3 size 12 1 id 2
      string "Series 9-16" at 16 3 size 12 1 id 3
      string "Series 17-24" at 30 3 size 12 1 id 4
      string "Series 25-32" at 44 3 size 12 1 id 5
      string "Choose a series to change its line and marker." at 2 13 size 54 1 id 6
      ibox ext userdraw flags selectable at 2 4+1 size 12 1 id 7
      ibox ext userdraw flags selectable at 2 5+1 size 12 1 id 8
      ibox ext userdraw flags selectable at 2 6+1 size 12 1 id 9
      ibox ext userdraw flags selectable at 2 7+1 size 12 1 id 10
      ibox ext userdraw flags selectable at 2 8+1 size 12 1 id 11
      ibox ext userdraw flags selectable at 2 9+1 size 12 1 id 12
      ibox ext userdraw flags selectable at 2 10+1 size 12 1 id 13
      ibox ext userdraw flags selectable at 2 11+1 size 12 1 id 14
      ibox ext userdraw flags selectable at 16 4+1 size 12 1 id 15
      ibox ext userdraw flags selectable at 16 5+1 size 12 1 id 16
      ibox ext userdraw flags selectable at 16 6+1 size 12 1 id 17
      ibox ext userdraw flags selectable at 16 7+1 size 12 1 id 18
      ibox ext userdraw flags selectable at 16 8+1 size 12 1 id 19
      ibox ext userdraw flags selectable at 16 9+1 size 12 1 id 20
      ibox ext userdraw flags selectable at 16 10+1 size 12 1 id 21
      ibox ext userdraw flags selectable at 16 11+1 size 12 1 id 22
      ibox ext userdraw flags selectable at 30 4+1 size 12 1 id 23
      ibox ext userdraw flags selectable at 30 5+1 size 12 1 id 24
      ibox ext userdraw flags selectable at 30 6+1 size 12 1 id 25
      ibox ext userdraw flags selectable at 30 7+1 size 12 1 id 26
      ibox ext userdraw flags selectable at 30 8+1 size 12 1 id 27
      ibox ext userdraw flags selectable at 30 9+1 size 12 1 id 28
      ibox ext userdraw flags selectable at 30 10+1 size 12 1 id 29
      ibox ext userdraw flags selectable at 30 11+1 size 12 1 id 30
      ibox ext userdraw flags selectable at 44 4+1 size 12 1 id 31
      ibox ext userdraw flags selectable at 44 5+1 size 12 1 id 32
      ibox ext userdraw flags selectable at 44 6+1 size 12 1 id 33
      ibox ext userdraw flags selectable at 44 7+1 size 12 1 id 34
      ibox ext userdraw flags selectable at 44 8+1 size 12 1 id 35
      ibox ext userdraw flags selectable at 44 9+1 size 12 1 id 36
      ibox ext userdraw flags selectable at 44 10+1 size 12 1 id 37
      ibox ext userdraw flags selectable at 44 11+1 size 12 1 id 38
      button "[Save..." flags selectable at 2 15 size 12 1 id 39
      button "[Load..." flags selectable at 16 15 size 12 1 id 40
      button "[Defaults" flags selectable at 30 15 size 12 1 id 41
    }
  }
  # Fill styles.
  tree 8 {
    box at 0 0 size 58 17 {
      string "Fill styles" ext title at 0 0 size 0 0 id 1
      string "Series 1-8" at 2 3 size 12 1 id 2
      string "Series 9-16" at 16 3 size 12 1 id 3
      string "Series 17-24" at 30 3 size 12 1 id 4
      string "Series 25-32" at 44 3 size 12 1 id 5
      string "Choose a series to change its fill." at 2 13 size 54 1 id 6
      ibox ext userdraw flags selectable at 2 4+1 size 12 1 id 7
      ibox ext userdraw flags selectable at 2 5+1 size 12 1 id 8
      ibox ext userdraw flags selectable at 2 6+1 size 12 1 id 9
      ibox ext userdraw flags selectable at 2 7+1 size 12 1 id 10
      ibox ext userdraw flags selectable at 2 8+1 size 12 1 id 11
      ibox ext userdraw flags selectable at 2 9+1 size 12 1 id 12
      ibox ext userdraw flags selectable at 2 10+1 size 12 1 id 13
      ibox ext userdraw flags selectable at 2 11+1 size 12 1 id 14
      ibox ext userdraw flags selectable at 16 4+1 size 12 1 id 15
      ibox ext userdraw flags selectable at 16 5+1 size 12 1 id 16
      ibox ext userdraw flags selectable at 16 6+1 size 12 1 id 17
      ibox ext userdraw flags selectable at 16 7+1 size 12 1 id 18
      ibox ext userdraw flags selectable at 16 8+1 size 12 1 id 19
      ibox ext userdraw flags selectable at 16 9+1 size 12 1 id 20
      ibox ext userdraw flags selectable at 16 10+1 size 12 1 id 21
      ibox ext userdraw flags selectable at 16 11+1 size 12 1 id 22
      ibox ext userdraw flags selectable at 30 4+1 size 12 1 id 23
      ibox ext userdraw flags selectable at 30 5+1 size 12 1 id 24
      ibox ext userdraw flags selectable at 30 6+1 size 12 1 id 25
      ibox ext userdraw flags selectable at 30 7+1 size 12 1 id 26
      ibox ext userdraw flags selectable at 30 8+1 size 12 1 id 27
      ibox ext userdraw flags selectable at 30 9+1 size 12 1 id 28
      ibox ext userdraw flags selectable at 30 10+1 size 12 1 id 29
      ibox ext userdraw flags selectable at 30 11+1 size 12 1 id 30
      ibox ext userdraw flags selectable at 44 4+1 size 12 1 id 31
      ibox ext userdraw flags selectable at 44 5+1 size 12 1 id 32
      ibox ext userdraw flags selectable at 44 6+1 size 12 1 id 33
      ibox ext userdraw flags selectable at 44 7+1 size 12 1 id 34
      ibox ext userdraw flags selectable at 44 8+1 size 12 1 id 35
      ibox ext userdraw flags selectable at 44 9+1 size 12 1 id 36
      ibox ext userdraw flags selectable at 44 10+1 size 12 1 id 37
      ibox ext userdraw flags selectable at 44 11+1 size 12 1 id 38
      button "[Save..." flags selectable at 2 15 size 12 1 id 39
      button "[Load..." flags selectable at 16 15 size 12 1 id 40
      button "[Defaults" flags selectable at 30 15 size 12 1 id 41
    }
  }
  # Screen.
  tree 9 {
    box at 0 0 size 58 17 {
      string "Screen" ext title at 0 0 size 0 0 id 1
      string "Width of the screen:" at 2 3 size 24 1 id 2
      string "" at 2 4 size 1 1 id 3
      ftext "" valid "XXXXXXXXXX" flags editable at 27 3 size 11 1 id 4
      string "cm" at 39 3 size 4 1 id 5
      string "Resolution:" at 2 5 size 24 1 id 6
      ftext "" valid "XXXXX" flags editable at 27 5 size 11 1 id 7
      string "dots per inch" at 39 5 size 16 1 id 8
      string "Drawing on the screen:" at 2 8 size 30 1 id 9
      button "[fine" ext check flags selectable|radio at 4 9 size 30 1 id 10
      button "[normal" ext check flags selectable|radio at 4 10 size 30 1 id 11
      button "[quick" ext check flags selectable|radio at 4 11 size 30 1 id 12
    }
  }
}

string 0x1537002A kStrOpenTitle "Open a document"
string 0x1537002C kStrChooseFolderTitle "Choose a folder"
string 0x1537002E kStrAboutText "Copyright the Zelk developers."
string 0x15370033 kStrLoadStylesTitle "Load styles"
string 0x15370034 kStrSaveStylesTitle "Save styles"
string 0x15370035 kStrRunCommandFileTitle "Run a command file"
