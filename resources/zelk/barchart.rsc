# Alerts of the bar charts.

alert 0x0EA10054 kAlertBarPairsOdd {
  icon 2
  text "Floating bars are drawn between pairs of %s columns.|Give the chart an even number of them."
  buttons "OK"
  default 0
}
