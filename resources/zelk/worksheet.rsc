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
