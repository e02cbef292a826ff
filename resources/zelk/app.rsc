# Texts of the application.

alert 0x15370001 {
  icon 3
  text "There is not enough memory to complete this operation.|Close some windows and try again."
  buttons "OK"
  default 0
}

# Title of the desk window.
string 0x15370039 "Zelk"

# Words of untitled documents, followed by their number.
string 0x04D2001B "Worksheet"
string 0x16950003 "Drawing"
