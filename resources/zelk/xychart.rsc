# Alerts of the column statistics and the XY charts.

alert 0x0EA1000D kAlertErrorColumnsTooMany {
  icon 2
  text "There are more error columns of one kind than data columns."
  buttons "OK"
  default 0
}

alert 0x0EA10016 kAlertErrorColumnsCount {
  icon 2
  text "Give every data column one error column of each kind used."
  buttons "OK"
  default 0
}

alert 0x0EA10022 kAlertPercentNegative {
  icon 2
  text "Negative values cannot be stacked or shown as percentages."
  buttons "OK"
  default 0
}

alert 0x0EA1001C kAlertVectorColumns {
  icon 2
  text "Each Y column needs one X and one Z column: Z (length) for a vector plot, Z (depth) for 3D points, Z (size) for bubbles."
  buttons "OK"
  default 0
}

alert 0x0EA10036 kAlertNegativeValues {
  icon 2
  text "Column %d holds negative values, which this chart cannot draw:|vector lengths, stacked bars and bubble sizes start at 0."
  buttons "OK"
  default 0
}

alert 0x0EA10006 kAlertSplineEqualX {
  icon 1
  text "Two points share an X value: the curve is joined by straight lines instead of a spline."
  buttons "OK"
  default 0
}

alert 0x0EA10024 kAlertFitNoXSpread {
  icon 2
  text "The X values of column %d do not differ: no curve can be fitted."
  buttons "OK"
  default 0
}

alert 0x0EA10025 kAlertFitTooFewPoints {
  icon 2
  text "Column %d has fewer than two points in the fit range: no curve is fitted."
  buttons "OK"
  default 0
}
