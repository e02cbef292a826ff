# The attribute dialogs of the drawing editor: text attributes, fill and
# pattern, colour and palette, gradient, marker and line style. Object numbers
# are fixed by the code that reads them.

# Text attributes: 2 the preview, 3 use font, 4 use size, 5 families, 6 styles,
# 7 sizes, 8 the size field, 10 OK, 13 colour, 14 select matching, 15 the style
# flag (three states), 16 the note naming a font shown in place of another.
block RSCTEXT {
  tree 0 {
    box at 0 0 size 64 23 {
      string "Text attributes" ext title at 0 0 size 0 0 id 1
      ibox ext userdraw at 2 17 size 38 3 id 2
      button "[Font" ext check flags selectable|touchexit at 2 2 size 22 1 id 3
      button "S[ize" ext check flags selectable|touchexit at 48 2 size 14 1 id 4
      ibox ext listbox at 2 4 size 22 9 id 5
      ibox ext listbox at 26 4 size 20 9 id 6
      ibox ext listbox at 48 6 size 14 7 id 7
      ftext "" valid "9999" flags editable at 48 4 size 7 1 id 8
      string "pt" at 57 4 size 4 1 id 9
      button "OK" flags selectable|exit|default at 44 17 size 18 1 id 10
      button "Cancel" flags selectable|exit at 44 19 size 18 1 id 11
      string "St[yle:" at 26 2 size 20 1 id 12
      button "[Colour..." flags selectable at 2 14 size 14 1 id 13
      button "Select [matching" flags selectable|exit at 44 14 size 18 1 id 14
      button "[Underline" ext check flags selectable|touchexit|default at 18 14 size 22 1 id 15
      string "" at 2 21 size 60 1 id 16
    }
  }
}

# Fill: 3 no fill, 4 solid, 5 pattern, 6 gradient (choices of group 2),
# 8 the preview, 10 the twelve patterns, 11 the colour button, 12 the colour, 13 OK.
block RSCPATT {
  tree 0 {
    box at 0 0 size 50 19 {
      string "Fill" ext title at 0 0 size 0 0 id 1
      string "Fill" ext group at 2 2 size 18 10 {
        button "[None" ext check flags selectable|radio|touchexit at 2 2 size 14 1 id 3
        button "[Solid" ext check flags selectable|radio|touchexit at 2 4 size 14 1 id 4
        button "[Pattern" ext check flags selectable|radio|touchexit at 2 6 size 14 1 id 5
        button "[Gradient" ext check flags selectable|radio|touchexit at 2 8 size 14 1 id 6
      }
      string "Preview:" at 22 2 size 14 1 id 7
      ibox ext userdraw at 22 3 size 26 3 id 8
      string "Patterns:" at 22 7 size 14 1 id 9
      ibox ext userdraw at 22 8 size 26 6 id 10
      button "[Colour..." flags selectable at 2 13 size 14 1 id 11
      ibox ext userdraw at 17 13 size 3 1 id 12
      button "OK" flags selectable|exit|default at 22 16 size 12 1 id 13
      button "Cancel" flags selectable|exit at 36 16 size 12 1 id 14
    }
  }
}

# Tree 0, the colour: 3 the palette of 16 x 16 cells, 5 the colour, 6 to 8 the
# channels in percent with their labels 9 to 11, 12 to 14 RGB, CMY, HSV, 15 OK,
# 18 the default palette, 19 load, 20 save.
# Tree 1, the gradient: 2 the preview, 4 the angle, 7 two-way, 8 linear,
# 10 and 12 the two colours, 13 OK.
block RSCCOL {
  tree 0 {
    box at 0 0 size 58 22 {
      string "Colour" ext title at 0 0 size 0 0 id 1
      string "Palette:" at 2 2 size 14 1 id 2
      ibox ext userdraw at 2 3 size 34 17 id 3
      string "Colour:" at 38 2 size 10 1 id 4
      ibox ext userdraw at 38 3 size 18 2 id 5
      ftext "" valid "999" flags editable at 50 6 size 5 1 id 6
      ftext "" valid "999" flags editable at 50 8 size 5 1 id 7
      ftext "" valid "999" flags editable at 50 10 size 5 1 id 8
      string "" at 38 6 size 11 1 id 9
      string "" at 38 8 size 11 1 id 10
      string "" at 38 10 size 11 1 id 11
      button "[RGB" ext check flags selectable|radio|touchexit at 38 12 size 6 1 id 12
      button "C[MY" ext check flags selectable|radio|touchexit at 44 12 size 6 1 id 13
      button "[HSV" ext check flags selectable|radio|touchexit at 50 12 size 6 1 id 14
      button "OK" flags selectable|exit|default at 38 19+4 size 8 1 id 15
      button "Cancel" flags selectable|exit at 48 19+4 size 8 1 id 16
      string "Palette:" at 38 14 size 14 1 id 17
      button "[Default" flags selectable at 38 15 size 18 1 id 18
      button "[Load..." flags selectable at 38 17 size 8 1 id 19
      button "S[ave..." flags selectable at 48 17 size 8 1 id 20
    }
  }
  tree 1 {
    box at 0 0 size 44 15 {
      string "Gradient" ext title at 0 0 size 0 0 id 1
      ibox ext userdraw at 2 2 size 40 3 id 2
      string "[Angle:" at 2 6 size 8 1 id 3
      ibox ext spin at 11 6 size 8 1 id 4
      string "degrees" at 20 6 size 10 1 id 5
      ibox at 2 8 size 40 1 {
        button "[Both ways" ext check flags selectable|radio|touchexit at 0 0 size 18 1 id 7
        button "[One way" ext check flags selectable|radio|touchexit at 20 0 size 18 1 id 8
      }
      string "[First colour:" at 2 10 size 16 1 id 9
      ibox ext userdraw at 18 10 size 3 1 id 10
      string "[Second colour:" at 22 10 size 16 1 id 11
      ibox ext userdraw at 38 10 size 3 1 id 12
      button "OK" flags selectable|exit|default at 18 13 size 11 1 id 13
      button "Cancel" flags selectable|exit at 31 13 size 11 1 id 14
    }
  }
}

# Marker: 3 the fifteen symbols, 5 the size, 6 its unit, 7 OK, 10 select
# matching, 11 the line style.
block RSCMARK {
  tree 0 {
    box at 0 0 size 46 18 {
      string "Marker" ext title at 0 0 size 0 0 id 1
      string "Symbol:" at 2 2 size 14 1 id 2
      ibox ext userdraw at 2 3 size 42 8 id 3
      string "[Size:" at 2 12 size 8 1 id 4
      ftext "" valid "XXXXXXXX" flags editable at 11 12 size 10 1 id 5
      string "" at 23 12 size 14 1 id 6
      button "OK" flags selectable|exit|default at 22 16 size 10 1 id 7
      button "Cancel" flags selectable|exit at 34 16 size 10 1 id 8
      string "Markers alike:" at 2 14 size 16 1 id 9
      button "Se[lect" flags selectable|exit at 2 16 size 10 1 id 10
      button "[Line style..." flags selectable at 24 14 size 20 1 id 11
    }
  }
}

# Line style: 3 the preview; line types 1, 3, 5 (7 to 9) and 2, 4, 6 (10 to
# 12); start kinds 2, 1, 0 (15 to 17); end kinds 0, 2, 1 (20 to 22), both rows
# laid out round, arrow, plain from the left; 24 the width, 25 its unit,
# presets 0.01 (26), 0.05 (27), 0.03 (28), 0.1 cm (29); 30 no outline, 31 OK,
# 33 select matching, 34 the colour, 35 the colour button.
block RSCLSTYL {
  tree 0 {
    box at 0 0 size 60 26 {
      string "Line style" ext title at 0 0 size 0 0 id 1
      string "Preview" ext group at 2 2 size 56 4 {
        ibox ext userdraw at 1 1 size 54 2 id 3
      }
      string "Line" ext group at 2 7 size 56 13 {
        string "Type:" at 1 1 size 8 1 id 5
        ibox at 10 1 size 45 3 {
          button "Sol[id" ext check flags selectable|radio|touchexit at 0 0 size 14 1 id 7
          button "D[ots" ext check flags selectable|radio|touchexit at 15 0 size 14 1 id 8
          button "Das[hes" ext check flags selectable|radio|touchexit at 30 0 size 14 1 id 9
          button "Lo[ng dashes" ext check flags selectable|radio|touchexit at 0 2 size 14 1 id 10
          button "Dash dot" ext check flags selectable|radio|touchexit at 15 2 size 14 1 id 11
          button "Dash dot dot" ext check flags selectable|radio|touchexit at 30 2 size 14 1 id 12
        }
        string "Start:" at 1 5 size 8 1 id 13
        ibox at 10 5 size 45 1 {
          button "Round" ext check flags selectable|radio|touchexit at 0 0 size 14 1 id 15
          button "Arrow" ext check flags selectable|radio|touchexit at 15 0 size 14 1 id 16
          button "Plain" ext check flags selectable|radio|touchexit at 30 0 size 14 1 id 17
        }
        string "End:" at 1 7 size 8 1 id 18
        ibox at 10 7 size 45 1 {
          button "Plain" ext check flags selectable|radio|touchexit at 30 0 size 14 1 id 20
          button "Round" ext check flags selectable|radio|touchexit at 0 0 size 14 1 id 21
          button "Arrow" ext check flags selectable|radio|touchexit at 15 0 size 14 1 id 22
        }
        string "[Width:" at 1 9 size 8 1 id 23
        ftext "" valid "XXXXXXXX" flags editable at 10 9 size 9 1 id 24
        string "" at 21 9 size 14 1 id 25
        button "0.01 cm" flags selectable at 10 11 size 9 1 id 26
        button "0.05 cm" flags selectable at 32 11 size 9 1 id 27
        button "0.03 cm" flags selectable at 21 11 size 9 1 id 28
        button "0.1 cm" flags selectable at 43 11 size 9 1 id 29
      }
      button "[No outline" ext check flags selectable|touchexit at 2 21 size 18 1 id 30
      button "OK" flags selectable|exit|default at 2 24 size 12 1 id 31
      button "Cancel" flags selectable|exit at 16 24 size 12 1 id 32
      button "Se[lect matching" flags selectable|exit at 38 24 size 20 1 id 33
      ibox ext userdraw at 38 21 size 3 1 id 34
      button "[Colour..." flags selectable at 43 21 size 15 1 id 35
    }
  }
}

string 0x16950004 kStrTextPreview "AaBbYyZz 0123"
string 0x16950007 kStrChannelLabels "Red %:"
string 0x16950008 "Green %:"
string 0x16950009 "Blue %:"
string 0x1695000A "Cyan %:"
string 0x1695000B "Magenta %:"
string 0x1695000C "Yellow %:"
string 0x1695000D "Hue %:"
string 0x1695000E "Saturation %:"
string 0x1695000F "Value %:"
string 0x16950012 kStrSavePalette "Save palette"
string 0x16950013 kStrLoadPalette "Load palette"
string 0x1695001A kStrPaletteFiles "Palettes (*.pal)"
string 0x16950090 kStrFontShownInstead "The text's font is not installed: it is shown in %s."

alert 0x15370016 kAlertNoFontList {
  icon 3
  text "No fonts are available.|The text attributes cannot be changed."
  buttons "OK"
  default 0
}
