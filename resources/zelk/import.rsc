# Worksheet import: the names of the formats, the options dialog and the alerts.

string 0x04D2002A kStrImportTitle "Import a table"
string 0x04D20034 kStrFilterText "Text, automatic separators (*.txt, *.asc, *.prn)"
string 0x04D20035 kStrFilterTextComma "Text, comma as separator (*.txt, *.asc, *.prn)"
string 0x04D20036 kStrFilterCsv "CSV, comma-separated (*.csv)"
string 0x04D20047 kStrFilterCsvSemicolon "CSV, semicolon-separated (*.csv)"
string 0x04D20037 kStrFilterDif "DIF (*.dif)"
string 0x04D20038 kStrFilterLotus "Lotus 1-2-3 (*.wks, *.wk1, *.wk3)"
string 0x04D20039 kStrFilterLotusOld "Lotus 1-2-3, older versions (*.wks, *.wk1)"
string 0x04D2003F kStrFilterDbase "dBase III (*.dbf)"
string 0x04D20046 kStrFilterExcel "Excel, BIFF format (*.xls)"

# Asked once per import; the second button cuts and goes on.
alert 0x04D20005 kAlertImportCut {
  icon 2
  text "The file holds texts longer than a cell takes.|Cut them to fit?"
  buttons "Cancel|Cut"
  default 1
}

alert 0x04D20006 kAlertImportNoCell {
  icon 3
  text "The worksheet cannot take more cells.|The cells read so far are kept."
  buttons "OK"
  default 0
}

alert 0x04D2001C kAlertDifHeader {
  icon 3
  text "This is not a complete DIF file:|its header lacks TABLE, VECTORS, TUPLES or DATA."
  buttons "OK"
  default 0
}

alert 0x04D20040 kAlertDbaseTransaction {
  icon 3
  text "The dBase file %s holds an incomplete transaction|and cannot be imported."
  buttons "OK"
  default 0
}

alert 0x04D20041 kAlertDbaseEncrypted {
  icon 3
  text "The dBase file %s is encrypted|and cannot be imported."
  buttons "OK"
  default 0
}

alert 0x04D20042 kAlertDbaseVersion {
  icon 3
  text "The file %s is not a dBase III file."
  buttons "OK"
  default 0
}

alert 0x04D20043 kAlertDbaseNoFields {
  icon 3
  text "The dBase file %s has no fields."
  buttons "OK"
  default 0
}

alert 0x04D20044 kAlertDbaseFieldCount {
  icon 3
  text "The field list of the dBase file %s is damaged."
  buttons "OK"
  default 0
}

alert 0x04D20045 kAlertDbaseMemo {
  icon 1
  text "The dBase file %s has memo fields.|They are not imported; the other fields are."
  buttons "OK"
  default 0
}

alert 0x04D200B0 kAlertExcelCompound {
  icon 3
  text "The file %s is an Excel workbook of a newer kind.|Only worksheets in the older record format can be imported;|save it from the spreadsheet as CSV and import that."
  buttons "OK"
  default 0
}
