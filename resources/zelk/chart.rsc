# Alerts of the chart core.

alert 0x0EA10020 kAlertRoleTooManyLines {
  icon 2
  text "This chart takes at most %d lines of data."
  buttons "OK"
  default 0
}

alert 0x0EA1001D kAlertRoleNoMatrix {
  icon 2
  text "The data cannot be read as a matrix of Z values (%d)."
  buttons "OK"
  default 0
}

alert 0x0EA10055 kAlertRoleGroup {
  icon 2
  text "Columns must come in groups of %d (%s)."
  buttons "OK"
  default 0
}

alert 0x0EA1001E kAlertRoleTooFew {
  icon 2
  text "This chart needs at least %d %s column(s)."
  buttons "OK"
  default 0
}

alert 0x0EA1000B kAlertRoleNotAllowed {
  icon 2
  text "This chart takes no %s columns."
  buttons "OK"
  default 0
}

alert 0x0EA1001F kAlertRoleTooMany {
  icon 2
  text "This chart takes at most %d %s column(s)."
  buttons "OK"
  default 0
}

alert 0x0EA1000A kAlertRoleBothSides {
  icon 2
  text "This chart does not take %s columns on both axes."
  buttons "OK"
  default 0
}

alert 0x0EA10009 kAlertRolePairing {
  icon 2
  text "There are more %s columns than %s columns."
  buttons "OK"
  default 0
}

alert 0x0EA1000C kAlertRoleErrorNeeded {
  icon 2
  text "This chart needs error columns."
  buttons "OK"
  default 0
}

alert 0x0EA10011 kAlertRoleErrorMixed {
  icon 2
  text "Symmetric and one-sided error columns cannot be mixed."
  buttons "OK"
  default 0
}

alert 0x0EA10012 kAlertRoleErrorAsym {
  icon 2
  text "This chart takes no one-sided error columns."
  buttons "OK"
  default 0
}

alert 0x0EA10028 kAlertRoleGridTooLarge {
  icon 2
  text "The matrix is too large, or a grid step is not above 0."
  buttons "OK"
  default 0
}

alert 0x0EA10015 kAlertRoleGridMissing {
  icon 2
  text "The data of this chart must not have missing values."
  buttons "OK"
  default 0
}

alert 0x0EA10014 kAlertChartOverflow {
  icon 2
  text "The chart does not fit on the page.|Change its sizes or its view."
  buttons "OK"
  default 0
}

alert 0x0EA10029 kAlertChartFpe {
  icon 2
  text "The calculation failed: a value overflowed or was divided by zero."
  buttons "OK"
  default 0
}

alert 0x0EA1001B kAlertChartLogValue {
  icon 2
  text "%ld values cannot be shown on a logarithmic axis and are left out:|the first is in column %ld, line %ld."
  buttons "OK"
  default 0
}

alert 0x1537003B kAlertChartBusy {
  icon 2
  text "A chart is being drawn.|Wait until it is finished."
  buttons "OK"
  default 0
}

alert 0x0EA10007 kAlertChartMoreXThanY {
  icon 2
  text "The right-hand axes have more X columns than Y columns."
  buttons "OK"
  default 0
}

alert 0x0EA10008 kAlertChartXYMismatch {
  icon 2
  text "Give the Y columns either one X column or one X column each."
  buttons "OK"
  default 0
}

alert 0x0EA10F01 kAlertChartKindNotAvailable {
  icon 1
  text "This chart kind is not available yet."
  buttons "OK"
  default 0
}

# Asked before a chart part is ungrouped: afterwards the drawing keeps its
# objects but no longer knows the chart's data.
alert 0x0EA10002 kAlertDetachChart {
  icon 2
  text "Ungrouping this part detaches the chart from its data.|It can then no longer be drawn again as a chart. Detach it?"
  buttons "Detach|Cancel"
  default 1
}
