# The menu of document windows: worksheets take the items of mask 2 (they
# load the tree with mask 14), drawings those of mask 1 (mask 13); items
# without a mask belong to both. An item's object number is its command, so
# every item and separator is numbered here and the compiler checks it.

block KG {
  menu 0 {
    # The first title and its drop-down are not shown. The drop-down keeps
    # eight objects so that the File commands start at 23.
    title " Zelk " id 3 {
      item "  About Zelk..." id 14
      separator id 15
      separator id 16
      separator id 17
      separator id 18
      separator id 19
      separator id 20
      separator id 21
    }
    title " [File " id 4 {
      item "  [New                 ^N" id 23
      item "  [Open...             ^O" id 24
      item "  Import [worksheet..." id 25
      separator id 26
      item "  [Close" id 27
      item "  [Save                ^S" id 28
      item "  Save [as..." id 29
      item "  Save as st[yle sheet..." mask 1 id 30
      separator id 31
      item "  [Import..." id 32
      item "  [Export..." id 33
      item "  [Print...            ^P" mask 1 id 34
      separator id 35
      item "  [Run command file..." id 36
      separator id 37
      item "  Op[tions..." id 38
      item "  Pre[ferences..." id 39
      separator id 40
      item "  E[xit" id 41
    }
    title " [Edit " id 5 {
      item "  Cu[t                 ^X" id 43
      item "  [Copy                ^C" id 44
      item "  [Paste               ^V" id 45
      item "  [Delete" id 46
      separator mask 2 id 47
      item "  Insert [line" mask 2 id 48
      item "  Delete l[ine" mask 2 id 49
      separator mask 2 id 50
      item "  Insert c[olumn" mask 2 id 51
      item "  Delete col[umn" mask 2 id 52
      separator mask 2 id 53
      item "  Insert c[ell in column" mask 2 id 54
      item "  Delete cell i[n column" mask 2 id 55
      separator id 56
      item "  D[uplicate           ^D" mask 1 id 57
      item "  Step and [repeat..." mask 1 id 58
      item "  Paste into [boxes" mask 1 id 59
      separator mask 1 id 60
      item "  Select [all          ^A" id 61
      item "  De[select" id 62
    }
    title " [Data " mask 2 id 6 {
      item "  [Titles..." id 64
      item "  [Fill series..." id 65
      separator id 66
      item "  Column t[ypes..." id 67
      separator id 68
      item "  T[ranspose" id 69
      item "  Con[vert..." id 70
      item "  [Sort..." id 71
      separator id 72
      item "  F[ormula..." id 73
      item "  [Compute" id 74
      separator id 75
      item "  St[atistics" id 76
      item "  [Histogram..." id 77
    }
    title " [View " mask 1 id 7 {
      item "  Page [format..." id 79
      separator id 80
      item "  [Whole page" id 81
      item "  [100 %" id 82
      item "  [200 %" id 83
      item "  [Previous view" id 84
      item "  [Zoom..." id 85
      separator id 86
      item "  [Rulers" id 87
      item "  [Grid..." id 88
    }
    title " [Arrange " mask 1 id 8 {
      item "  To [front" id 90
      item "  To [back" id 91
      separator id 92
      item "  [Group" id 93
      item "  [Ungroup" id 94
      separator id 95
      item "  [Lock" id 96
      item "  U[nlock" id 97
      separator id 98
      item "  [Align..." id 99
      item "  [Position and size..." id 100
      separator id 101
      item "  Rotate by [step" id 102
      item "  [Rotate..." id 103
      separator id 104
      item "  [Mirror left-right" id 105
      item "  Mirror [top-bottom" id 106
    }
    title " [Object " mask 1 id 9 {
      item "  [Text attributes..." id 108
      item "  [Line style..." id 109
      item "  Fill [pattern..." id 110
      item "  [Marker..." id 111
      separator id 112
      item "  [Convert to paths" id 113
      item "  [Join" id 114
      separator id 115
      item "  C[ombine" id 116
      item "  [Split" id 117
      item "  Smoot[h" id 118
    }
    title " [Chart " id 10 {
      item "  Chart from st[yle sheet..." id 120
      item "  [Redraw chart" mask 1 id 121
      separator id 122
      item "  [Line chart" id 123
      item "  [Bar chart" id 124
      item "  [Pie chart" id 125
      item "  [Table chart" id 126
      separator id 127
      item "  [3D line chart" id 128
      item "  [Surface chart" id 129
      item "  Pro[file chart" id 130
      item "  Spe[cial chart..." id 131
      item "  P[olar chart" id 132
      item "  [Iso-line chart" id 133
      separator mask 1 id 134
      item "  Chart titl[es..." mask 1 id 135
      item "  Letterin[g..." mask 1 id 136
      item "  Chart specificatio[n..." mask 1 id 137
      item "  3D [view..." mask 1 id 138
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
