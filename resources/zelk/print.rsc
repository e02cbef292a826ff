# The print dialog of a drawing. Objects the code reads: 3 the printers
# (the queues, then the PDF file's row), 6 the scale in per cent, 8 where
# the page goes, 9 the copies, 10 OK, 13 the printer's page setup.
block RSCPRINT {
  tree 0 {
    box at 0 0 size 58 19 {
      string "Print" ext title at 0 0 size 0 0 id 1
      string "[Printer:" at 2 2 size 30 1 id 2
      ibox ext listbox at 2 3 size 38 7 id 3
      string "[Scale:" at 2 12 size 9 1 id 4
      string "Co[pies:" at 26 12 size 9 1 id 5
      ftext "" valid "999" flags editable at 12 12 size 6 1 id 6
      string "%" at 19 12 size 3 1 id 7
      string "" at 2 14 size 54 1 id 8
      ftext "" valid "999" flags editable at 36 12 size 6 1 id 9
      button "OK" flags selectable|exit|default at 22 17 size 10 1 id 10
      button "Cancel" flags selectable|exit at 34 17 size 10 1 id 11
      button "Help" flags selectable|help at 46 17 size 10 1 id 12
      button "Page [setup..." flags selectable|touchexit at 42 3 size 14 1 id 13
    }
  }
}

# The printer list's last row, what is said of it, and the file dialog it opens.
string 0x16950080 kStrPrintToPdfRow "PDF file"
string 0x16950081 kStrPrintToPdfNote "The page is written to a PDF file that you name after OK."
string 0x16950082 kStrPrintToPdfTitle "Print to a PDF file"
string 0x16950083 kStrPdfFilesFilter "PDF files (*.pdf)"

# A print without the dialog when no printer is set up: the file it made.
alert 0x16950084 kAlertPrintedToFile {
  icon 1
  text "No printer is set up: the drawing was printed to the file %s."
  buttons "OK"
  default 0
}

# The drawing information dialog's texts.
string 0x16950030 kStrInfoObject "object"
string 0x16950031 kStrInfoObjects "objects"
string 0x16950032 kStrInfoGroup "group"
string 0x16950033 kStrInfoGroups "groups"
string 0x16950034 kStrInfoCounts "The drawing holds %d %s and %d %s."
string 0x16950035 kStrInfoLimit "A drawing can hold up to %d objects."
