# Alerts of the pie charts and rose diagrams.

alert 0x0EA10053 kAlertRoseOneColumn {
  icon 2
  text "A rose diagram is drawn from one column of directions.|Give exactly one column the role Y."
  buttons "OK"
  default 0
}

alert 0x0EA10F70 kAlertRoseSectorCount {
  icon 2
  text "A rose diagram needs at least one sector.|Set the number of sectors in the diagram's settings."
  buttons "OK"
  default 0
}
