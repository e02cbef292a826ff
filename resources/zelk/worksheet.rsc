# Texts of worksheets: the document, its cells and sorting.

string 0x04D20016 "Column"
string 0x04D20017 "Line"
string 0x04D20019 "Line/Column"

alert 0x04D20004 {
  icon 3
  text "A worksheet has at most 1,000,000 lines and 1,000,000 columns."
  buttons "OK"
  default 0
}

alert 0x04D2003E {
  icon 2
  text "A cell holds at most %i characters.|The text was cut."
  buttons "OK"
  default 0
}

alert 0x04D20029 {
  icon 2
  text "The worksheet has no column of that number."
  buttons "OK"
  default 0
}

# Worksheet files: opening, reading and saving.

# The open, read and write failures (0x15370002 to 0x15370004) are the
# application's own.

string 0x04D200C0 "Save worksheet as"

alert 0x15370005 {
  icon 2
  text "The file %s does not exist.|Create a new document of this name?"
  buttons "Cancel|Create"
  default 0
}

alert 0x04D20002 {
  icon 3
  text "The file %s is not a worksheet file."
  buttons "OK"
  default 0
}

alert 0x04D20003 {
  icon 3
  text "The worksheet file %s is damaged:|its parts are out of order."
  buttons "OK"
  default 0
}

# The worksheet window.

# The caption of the corner box, whose top part assigns the column types.
string 0x04D20049 "Types"
# The type mark of deviation columns; "+" and "-" follow it for the upper
# and the lower deviation.
string 0x04D20018 "Dev"

alert 0x04D20007 {
  icon 2
  text "A cell holds at most %i characters.|Nothing more can be typed into this one."
  buttons "OK"
  default 0
}

alert 0x15370000 {
  icon 3
  text "The worksheet window cannot be created."
  buttons "OK"
  default 0
}

# Asked when a changed document is closed; %s is its name. The buttons are
# save, do not save and cancel, in this order.
alert 0x15370006 {
  icon 2
  text "%s has changes that are not saved.|Save them before closing?"
  buttons "Save|Don't save|Cancel"
  default 0
}
