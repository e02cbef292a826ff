# Picture export of drawings and printing: the options dialog, the format
# rows, the colour depths and the progress titles.

block RSCOPT {
  # Tree 0, the drawing information dialog: 2 the counts, 3 the limit,
  # 5 the description, 6 OK, 9 how locked objects are shown.
  tree 0 {
    box at 0 0 size 56 20 {
      string "Drawing information" ext title at 0 0 size 0 0 id 1
      string "" at 2 2 size 52 1 id 2
      string "" at 2 4 size 52 1 id 3
      string "[Description:" at 2 6 size 30 1 id 4
      text "" ext multiline flags editable at 2 7 size 52 6 id 5
      button "OK" flags selectable|exit|default at 20 18 size 10 1 id 6
      button "Cancel" flags selectable|exit at 32 18 size 10 1 id 7
      button "Help" flags selectable|help at 44 18 size 10 1 id 8
      button "Show [locked objects as they are" ext check flags selectable at 2 15 size 40 1 id 9
    }
  }
  tree 1 {
    box at 0 0 size 60 18 {
      string "Export the drawing" ext title at 0 0 size 0 0 id 1
      string "[Format:" at 2 2 size 30 1 id 2
      ibox ext listbox at 2 3 size 36 12 id 3
      button "OK" flags selectable|exit|default at 24 16 size 10 1 id 4
      button "Cancel" flags selectable|exit at 36 16 size 10 1 id 5
      button "Help" flags selectable|help at 48 16 size 10 1 id 6
      string "Bitmaps" at 40 2 size 18 1 id 7
      string "[Colours:" at 40 4 size 18 1 id 8
      ibox ext dropdown at 40 5+2 size 18 1 id 9
      ibox ext spin at 40 8 size 10 1 id 10
      string "[Dots per inch:" at 40 7 size 18 1 id 11
      button "[Embed the fonts" ext check flags selectable at 40 11 size 18 1 id 12
    }
  }
}

string 0x16950016 kStrPictureExportTitle "Export the drawing"
string 0x1695001C kStrPictureFilterAllFiles "All files"

# The format rows' names, in the ids the rows keep.
string 0x16950029 kStrExportRowGem "GEM metafile (*.gem)"
string 0x1695002A kStrExportRowGemPlain "GEM metafile, plain (*.gem)"
string 0x1695001E kStrExportRowClp "Windows clipboard file (*.clp)"
string 0x1695001F kStrExportRowWmf "Windows metafile (*.wmf)"
string 0x16950020 kStrExportRowMet "OS/2 metafile (*.met)"
string 0x16950022 kStrExportRowPs "PostScript (*.ps)"
string 0x16950023 kStrExportRowEps "Encapsulated PostScript (*.eps)"
string 0x16950024 kStrExportRowEpsPreview "EPS with a TIFF preview (*.eps)"
string 0x1695002B kStrExportRowHpgl "HP-GL plotter file (*.plt)"
string 0x16950025 kStrExportRowAi "Illustrator (*.ai)"
string 0x16950026 kStrExportRowAiCompound "Illustrator, compound paths (*.ai)"
string 0x1695002C kStrExportRowBmp "Windows bitmap (*.bmp)"
string 0x1695002E kStrExportRowTiff "TIFF bitmap (*.tif)"
string 0x1695002F kStrExportRowPcx "PCX bitmap (*.pcx)"

# Colour depths by their code: the first id plus the code.
string 0x16950038 kStrDepthNames "Black and white"
string 0x16950039 "16 colours"
string 0x1695003A "256 colours"
string 0x1695003B ""
string 0x1695003C "True colour"

string 0x16950044 kStrExportGemProgress "Writing the GEM metafile"
string 0x16950045 kStrExportProgressVerb "Exporting"
string 0x16950046 kStrPrintProgress "Printing the drawing"
string 0x16950047 kStrExportPreviewProgress "Making the EPS preview"

alert 0x15370009 kAlertReplaceFile {
  icon 2
  text "The file %s exists already.|Do you want to replace it?"
  buttons "Cancel|Replace"
  default 0
}

alert 0x1537002F kAlertListNotFilled {
  icon 3
  text "The list cannot be filled: there is not enough memory."
  buttons "OK"
  default 0
}

alert 0x16950060 kAlertPictureTooLarge {
  icon 3
  text "At %d dots per inch the picture would be too large.|Choose a lower resolution."
  buttons "OK"
  default 0
}

# Insert picture: the file dialog's title and the filters of its own (the
# others are the export rows' names and the shell's "All documents").
string 0x16950017 kStrInsertPictureTitle "Insert a picture"
string 0x1695001D kStrInsertFilterDrawings "Drawings (*.zgf)"
string 0x16950021 kStrInsertFilterGem "GEM pictures (*.gem)"
