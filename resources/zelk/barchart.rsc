# Alerts of the bar charts.

alert 0x0EA10054 kAlertBarPairsOdd {
  icon 2
  text "Floating bars are drawn between pairs of %s columns.|Give the chart an even number of them."
  buttons "OK"
  default 0
}

# The legend of the notched box plot's outlier markers, and the count label
# above each box.
string 0x0EA10B21 kStrOutsideValues "Outside values"
string 0x0EA10B22 kStrFarOutsideValues "Far outside values"
string 0x0EA10B23 kStrBoxCount "n=%d"


# A table chart that would reach 50 cm or more from the page's corner.
alert 0x0EA10003 kAlertTableTooWide {
  icon 2
  text "The table is too wide to be drawn.|Select fewer columns or shorter texts, or a smaller chart font."
  buttons "OK"
  default 0
}

alert 0x0EA10004 kAlertTableTooHigh {
  icon 2
  text "The table is too high to be drawn.|Select fewer lines or a smaller chart font."
  buttons "OK"
  default 0
}

# The title of the bubble chart's size legend, above the size column's name:
# sized by area, or by diameter.
string 0x0EA10031 kStrBubbleAreaTitle "Bubble area by"
string 0x0EA10032 kStrBubbleDiameterTitle "Bubble diameter by"
