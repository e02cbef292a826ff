# Alerts of the triangle, radar and profile charts.

alert 0x0EA10052 kAlertTriangleColumns {
  icon 2
  text "A triangle diagram needs its columns in threes:|one X, one left Y and one right Y column for each series."
  buttons "OK"
  default 0
}

alert 0x0EA1004C kAlertChartNoSecondAxis {
  icon 2
  text "This chart takes no %s columns of the right axis."
  buttons "OK"
  default 0
}

alert 0x0EA10021 kAlertRowTooFewValues {
  icon 2
  text "Line %d holds fewer than %d values."
  buttons "OK"
  default 0
}
