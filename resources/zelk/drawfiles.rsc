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

# Picture insertion and the system clipboard, until they are built.
alert 0x16950F03 kAlertInsertPictureNotAvailable {
  icon 1
  text "Pictures cannot be inserted into drawings yet."
  buttons "OK"
  default 0
}

alert 0x16950F04 kAlertSystemPasteNotAvailable {
  icon 1
  text "Pictures copied in other programs cannot be pasted yet."
  buttons "OK"
  default 0
}

alert 0x16950F05 kAlertSystemCopyNotAvailable {
  icon 1
  text "Drawing objects cannot be passed to other programs yet.|They can be pasted into the drawings of this program."
  buttons "OK"
  default 0
}
