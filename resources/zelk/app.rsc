# Texts of the application.

alert 0x15370001 kAlertNoMemory {
  icon 3
  text "There is not enough memory to complete this operation.|Close some windows and try again."
  buttons "OK"
  default 0
}

# Title of the desk window.
string 0x15370039 kStrDesktopTitle "Zelk"

# Words of untitled documents, followed by their number.
string 0x04D2001B kStrUntitledName "Worksheet"
string 0x16950003 kStrUntitledDrawing "Drawing"

# The configuration file.
alert 0x1537000C kAlertCannotWriteConfig {
  icon 3
  text "The settings cannot be saved in %s.|They are in force until the program ends."
  buttons "OK"
  default 0
}

alert 0x1537000D kAlertDamagedConfig {
  icon 2
  text "The settings file %s is damaged.|The settings read before the damage are used, the others are the defaults."
  buttons "OK"
  default 0
}

alert 0x15370080 kAlertConfigKeptAside {
  icon 2
  text "The settings file was not written by this program and was put aside as %s.|The default settings are used."
  buttons "OK"
  default 0
}

# Line- and fill-style files.
alert 0x15370002 kAlertCannotOpenFile {
  icon 3
  text "The file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x15370003 kAlertCannotReadFile {
  icon 3
  text "The file %s cannot be read.|It may be damaged or of another kind."
  buttons "OK"
  default 0
}

alert 0x15370004 kAlertCannotWriteFile {
  icon 3
  text "The file %s cannot be written.|The disk may be full or write-protected."
  buttons "OK"
  default 0
}

# Drawings: changing chart objects, and the measurement units.
alert 0x16950037 kAlertChangeChartParts {
  icon 2
  text "The selection holds parts of a chart.|If you change them, the next drawing of the chart may undo the change. Change them anyway?"
  buttons "Change|Cancel"
  default 1
}
string 0x169500F0 kStrUnitMillimetres "mm"
string 0x169500F1 kStrUnitCentimetres "cm"
string 0x169500F2 kStrUnitInches "Zoll"
string 0x169500F3 kStrUnitPoints "pt"
string 0x169500F4 kStrUnitPicas "p"
