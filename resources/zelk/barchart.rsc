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

