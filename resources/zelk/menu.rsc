# The menu of document windows: worksheets take the items of mask 2 (they
# load the tree with mask 14), drawings those of mask 1 (mask 13); items
# without a mask belong to both. An item's object number is its command, so
# every item and separator is numbered here and the compiler checks it; the
# name after it is the command's name in the code (resources/zelk_ids.h).
# The window menu's items are the layer's and go by their place.

block KG {
  menu 0 {
    # The first title and its drop-down are not shown. The drop-down keeps
    # eight objects so that the File commands start at 23.
    title " Zelk " id 3 {
      item "  About Zelk..." id 14 name cmdAbout
      separator id 15
      separator id 16
      separator id 17
      separator id 18
      separator id 19
      separator id 20
      separator id 21
    }
    title " [File " id 4 {
      item "  [New                 ^N" id 23 name cmdNew
      item "  [Open...             ^O" id 24 name cmdOpen
      item "  Import [worksheet..." id 25 name cmdImportWorksheet
      separator id 26
      item "  [Close" id 27 name cmdClose
      item "  [Save                ^S" id 28 name cmdSave
      item "  Save [as..." id 29 name cmdSaveAs
      item "  Save as st[yle sheet..." mask 1 id 30 name cmdSaveStyleSheet
      separator id 31
      item "  [Import..." id 32 name cmdImport
      item "  [Export..." id 33 name cmdExport
      item "  [Print...            ^P" mask 1 id 34 name cmdPrint
      separator id 35
      item "  [Run command file..." id 36 name cmdRunCommandFile
      separator id 37
      item "  Op[tions..." id 38 name cmdOptions
      item "  Pre[ferences..." id 39 name cmdPreferences
      separator id 40
      item "  E[xit" id 41 name cmdExit
    }
    title " [Edit " id 5 {
      item "  Cu[t                 ^X" id 43 name cmdCut
      item "  [Copy                ^C" id 44 name cmdCopy
      item "  [Paste               ^V" id 45 name cmdPaste
      item "  [Delete" id 46 name cmdDelete
      separator mask 2 id 47
      item "  Insert [line" mask 2 id 48 name cmdInsertLine
      item "  Delete l[ine" mask 2 id 49 name cmdDeleteLine
      separator mask 2 id 50
      item "  Insert c[olumn" mask 2 id 51 name cmdInsertColumn
      item "  Delete col[umn" mask 2 id 52 name cmdDeleteColumn
      separator mask 2 id 53
      item "  Insert c[ell in column" mask 2 id 54 name cmdInsertCell
      item "  Delete cell i[n column" mask 2 id 55 name cmdDeleteCell
      separator id 56
      item "  D[uplicate           ^D" mask 1 id 57 name cmdDuplicate
      item "  Step and [repeat..." mask 1 id 58 name cmdStepRepeat
      item "  Paste into [boxes" mask 1 id 59 name cmdPasteIntoBoxes
      separator mask 1 id 60
      item "  Select [all          ^A" id 61 name cmdSelectAll
      item "  De[select" id 62 name cmdDeselect
    }
    title " [Data " mask 2 id 6 {
      item "  [Titles..." id 64 name cmdTitles
      item "  [Fill series..." id 65 name cmdFillSeries
      separator id 66
      item "  Column t[ypes..." id 67 name cmdColumnTypes
      separator id 68
      item "  T[ranspose" id 69 name cmdTranspose
      item "  Con[vert..." id 70 name cmdConvert
      item "  [Sort..." id 71 name cmdSort
      separator id 72
      item "  F[ormula..." id 73 name cmdFormula
      item "  [Compute" id 74 name cmdCompute
      separator id 75
      item "  St[atistics" id 76 name cmdStatistics
      item "  [Histogram..." id 77 name cmdHistogram
    }
    title " [View " mask 1 id 7 {
      item "  Page [format..." id 79 name cmdPageFormat
      separator id 80
      item "  [Whole page" id 81 name cmdWholePage
      item "  [100 %" id 82 name cmd100
      item "  [200 %" id 83 name cmd200
      item "  [Previous view" id 84 name cmdPreviousView
      item "  [Zoom..." id 85 name cmdZoomDialog
      separator id 86
      item "  [Rulers" id 87 name cmdRulers
      item "  [Grid..." id 88 name cmdGrid
    }
    title " [Arrange " mask 1 id 8 {
      item "  To [front" id 90 name cmdToFront
      item "  To [back" id 91 name cmdToBack
      separator id 92
      item "  [Group" id 93 name cmdGroup
      item "  [Ungroup" id 94 name cmdUngroup
      separator id 95
      item "  [Lock" id 96 name cmdLock
      item "  U[nlock" id 97 name cmdUnlock
      separator id 98
      item "  [Align..." id 99 name cmdAlign
      item "  [Position and size..." id 100 name cmdPositionSize
      separator id 101
      item "  Rotate by [step" id 102 name cmdRotateStep
      item "  [Rotate..." id 103 name cmdRotate
      separator id 104
      item "  [Mirror left-right" id 105 name cmdMirrorLeftRight
      item "  Mirror [top-bottom" id 106 name cmdMirrorTopBottom
    }
    title " [Object " mask 1 id 9 {
      item "  [Text attributes..." id 108 name cmdTextAttributes
      item "  [Line style..." id 109 name cmdLineStyle
      item "  Fill [pattern..." id 110 name cmdFillPattern
      item "  [Marker..." id 111 name cmdMarker
      separator id 112
      item "  [Convert to paths" id 113 name cmdToPaths
      item "  [Join" id 114 name cmdJoin
      separator id 115
      item "  C[ombine" id 116 name cmdCombine
      item "  [Split" id 117 name cmdSplit
      item "  Smoot[h" id 118 name cmdSmooth
    }
    title " [Chart " id 10 {
      item "  Chart from st[yle sheet..." id 120 name cmdChartFromStyleSheet
      item "  [Redraw chart" mask 1 id 121 name cmdRedrawChart
      separator id 122
      item "  [Line chart" id 123 name cmdLineChart
      item "  [Bar chart" id 124 name cmdBarChart
      item "  [Pie chart" id 125 name cmdPieChart
      item "  [Table chart" id 126 name cmdTableChart
      separator id 127
      item "  [3D line chart" id 128 name cmdLine3dChart
      item "  [Surface chart" id 129 name cmdSurfaceChart
      item "  Pro[file chart" id 130 name cmdProfileChart
      item "  Spe[cial chart..." id 131 name cmdSpecialChart
      item "  P[olar chart" id 132 name cmdPolarChart
      item "  [Iso-line chart" id 133 name cmdIsoLineChart
      separator mask 1 id 134
      item "  Chart titl[es..." mask 1 id 135 name cmdChartTitles
      item "  Letterin[g..." mask 1 id 136 name cmdLettering
      item "  Chart specificatio[n..." mask 1 id 137 name cmdChartSpec
      item "  3D [view..." mask 1 id 138 name cmdView3d
    }
    # The window menu: its first nine items are the layer's, counted from 140.
    title " [Window " id 11 {
      item "  [About Zelk..." id 140
      separator id 141
      item "  [Help                F1" id 142
      item "  Help [index" id 143
      item "  Help c[ontents" id 144
      separator id 145
      item "  [Next window" id 146
      item "  [Tile" id 147
      item "  [Cascade" id 148
    }
  }
}
