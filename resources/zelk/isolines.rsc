# Iso-line and matrix charts: the rows and columns inside the axis ranges.

alert 0x0EA10017 kAlertMatrixOneRow {
  icon 2
  text "Only one data line lies inside the range of the X axis.|A map needs at least two."
  buttons "OK"
  default 0
}

alert 0x0EA10018 kAlertMatrixOneColumn {
  icon 2
  text "Only one value column lies inside the range of the axis across the map,|or the values span no range. A map needs at least two columns."
  buttons "OK"
  default 0
}

# The legend entry of the data points of gridded data.
string 0x0EA10062 kIsoDataPointsLegend "Data points"
