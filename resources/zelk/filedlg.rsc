# The application's own file dialog, its filter names and the alerts of
# the drawing preview.

block RSCFSEL {
  # Object numbers are fixed: 1 title, 3 name, 4-5 roots, 6-7 filters,
  # 9 parent folder, 10 current folder (also refresh), 11 the list,
  # 13 preview, 14 OK, 17 the option box.
  tree 0 {
    box at 0 0 size 72 28 {
      string "Choose a file" ext title at 0 0 size 0 0 id 1
      string "File [name:" at 2 2 size 14 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 2 3 size 68 1 id 3
      string "[Drive:" at 2 5 size 10 1 id 4
      ibox ext dropdown at 13 5 size 57 1 id 5
      string "File [type:" at 2 7 size 10 1 id 6
      ibox ext dropdown at 13 7 size 57 1 id 7
      string "Folder:" at 2 9 size 10 1 id 8
      ibox ext dotbutton flags selectable at 13 9 size 2 1 id 9
      boxtext "" ext pushbutton flags selectable at 16 9 size 53 1 id 10
      ibox ext listbox at 2 11 size 36 14 id 11
      string "Preview" at 40 11 size 30 1 id 12
      ibox ext userdraw at 40 12 size 30 10 id 13
      button "OK" flags selectable|exit|default at 40 26 size 9 1 id 14
      button "Cancel" flags selectable|exit at 51 26 size 9 1 id 15
      button "Help" flags selectable|help at 62 26 size 8 1 id 16
      button "[Option" ext check flags selectable at 40 24 size 30 1 id 17
    }
  }
}

# Filter names of the shell's own requests.
string 0x1695001B kStrFilterAllDocuments "All documents"
string 0x04D20032 kStrFilterAllFiles "All files"
string 0x16950010 kStrFilterDrawings "Drawings (*.zgf)"
string 0x16950011 kStrFilterGem "GEM pictures (*.gem)"
string 0x16950014 kStrFilterStyleSheets "Style sheets (*.ktl)"
string 0x04D2003A kStrFilterWorksheets "Worksheets (*.ztf, *.kge)"
string 0x04D20033 kStrFilterImportable "All table files"
string 0x15370036 kStrFilterCommandFiles "Command files (*.zcd)"
string 0x15370031 kStrFilterLineStyles "Line styles (*.zlo)"
string 0x15370032 kStrFilterFillStyles "Fill styles (*.zfo)"
string 0x15370037 kStrFilterDirectories "Folders only"

alert 0x16950001 kAlertNotADrawingFile {
  icon 3
  text "The file %s is not a drawing file."
  buttons "OK"
  default 0
}
