# Alerts of the 3D point chart. Its empty X and Z ranges have ids of their
# own: the iso-line chart says other things under 0x0EA10017 and 0x0EA10018.

alert 0x0EA10F21 kAlertPointsNoXRange {
  icon 2
  text "All X values are the same: the X axis has no range to show."
  buttons "OK"
  default 0
}

alert 0x0EA10F22 kAlertPointsNoZRange {
  icon 2
  text "All Z values are the same: the Z axis has no range to show."
  buttons "OK"
  default 0
}

alert 0x0EA10027 kAlertPointsNoYRange {
  icon 2
  text "All Y values are the same: the Y axis has no range to show."
  buttons "OK"
  default 0
}

alert 0x0EA1003A kAlertBubblesNeedSymmetric {
  icon 1
  text "Bubble sizes are taken from a symmetric error column only: the points are drawn with their error bars instead."
  buttons "OK"
  default 0
}
