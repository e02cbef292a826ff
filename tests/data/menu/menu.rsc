# A menu tree for the menu tests: one title per kind of entry.
block TM {
  menu 0 {
    title " Zelk " { item "About" }
    title " [File " {
      item "  Cut     ^X"
      item "  Paste ~Ins"
      item "  Next ~N"
      item "  Close #ESC"
      item "  Refresh F5"
      item "  Drawings only" mask 1
      item "  Worksheets only" mask 2
      item "  Either kind" mask 3
      separator
      item "  E[xit"
    }
    title " [Edit " {
      item "  [Copy ^Ins"
    }
    title " [Window " {
      item "  About Zelk..."
      separator
      item "  Help"
      item "  Help index"
      item "  Help contents"
      separator
      item "  Next window"
      item "  Tile"
      item "  Cascade"
    }
  }
}
