# Texts of worksheets: the document, its cells and sorting.

string 0x04D20016 kStrColumnTitleWord "Column"
string 0x04D20017 kStrLineTitleWord "Line"
string 0x04D20019 kStrCornerText "Line/Column"

alert 0x04D20004 kAlertTableTooLarge {
  icon 3
  text "A worksheet has at most 1,000,000 lines and 1,000,000 columns."
  buttons "OK"
  default 0
}

alert 0x04D2003E kAlertCellTooLong {
  icon 2
  text "A cell holds at most %i characters.|The text was cut."
  buttons "OK"
  default 0
}

alert 0x04D20029 kAlertSortNoColumn {
  icon 2
  text "The worksheet has no column of that number."
  buttons "OK"
  default 0
}

# Worksheet files: opening, reading and saving.

# The open, read and write failures (0x15370002 to 0x15370004) are the
# application's own.

string 0x04D200C0 kStrSaveWorksheetTitle "Save worksheet as"

alert 0x15370005 kAlertTableNoSuchFile {
  icon 2
  text "The file %s does not exist.|Create a new document of this name?"
  buttons "Cancel|Create"
  default 0
}

alert 0x04D20002 kAlertNotAWorksheet {
  icon 3
  text "The file %s is not a worksheet file."
  buttons "OK"
  default 0
}

alert 0x04D20003 kAlertTableChunkOrder {
  icon 3
  text "The worksheet file %s is damaged:|its parts are out of order."
  buttons "OK"
  default 0
}

# The worksheet window.

# The caption of the corner box, whose top part assigns the column types.
string 0x04D20049 kStrHeaderCorner "Types"
# The type mark of deviation columns; "+" and "-" follow it for the upper
# and the lower deviation.
string 0x04D20018 kStrDeviationWord "Dev"

alert 0x04D20007 kAlertCellFull {
  icon 2
  text "A cell holds at most %i characters.|Nothing more can be typed into this one."
  buttons "OK"
  default 0
}

alert 0x15370000 kAlertTableWindowFailed {
  icon 3
  text "The worksheet window cannot be created."
  buttons "OK"
  default 0
}

# Asked when a changed document is closed; %s is its name. The buttons are
# save, do not save and cancel, in this order. With no one to answer, a run
# keeps only what its macro saved.
alert 0x15370006 kAlertSaveChanges {
  icon 2
  text "%s has changes that are not saved.|Save them before closing?"
  buttons "Save|Don't save|Cancel"
  default 0
  unattended 1
}
