# Drawing files, style sheets and the GEM picture import.

alert 0x0EA1001A kAlertChartRecordUnreadable {
  icon 2
  text "The chart settings stored in the file cannot be read.|The drawing is opened without them: its chart can no longer be changed."
  buttons "OK"
  default 0
}

alert 0x16950005 kAlertGemTooManyPoints {
  icon 2
  text "A shape of the picture has more than %d coordinates.|Keep only its first part?"
  buttons "Yes|No"
  default 0
}

string 0x16950070 kStrSaveDrawingTitle "Save the drawing"
string 0x16950071 kStrSaveStyleSheetTitle "Save as style sheet"
