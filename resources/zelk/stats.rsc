# Texts of the statistics and histogram tables and of the chart data they
# are made from.

string 0x0EA10037 kStrNotCalculated "Not calculated"

string 0x0EA1003B kStrStatisticsLabelFirst "Sum"
string 0x0EA1003C "Mean"
string 0x0EA1003D "Std. deviation"
string 0x0EA1003E "Std. error"
string 0x0EA1003F "Mean - 2.05 SE"
string 0x0EA10040 "Mean - 1.64 SE"
string 0x0EA10041 "Mean + 1.64 SE"
string 0x0EA10042 "Mean + 2.05 SE"
string 0x0EA10043 "Median"
string 0x0EA10044 "Lower quartile"
string 0x0EA10045 "Upper quartile"
string 0x0EA10046 "Quartile deviation"
string 0x0EA10047 "Minimum"
string 0x0EA10048 "Maximum"
string 0x0EA10049 "Count"
string 0x0EA1004A "Harmonic mean"
string 0x0EA1004B "Geometric mean"

string 0x0EA10035 kStrClassCentre "Class centre"
string 0x0EA10051 kStrCumulative "Cumulative"

alert 0x0EA10005 kAlertChartTooFewData {
  icon 2
  text "There are too few data for this command.|Select at least two lines of values."
  buttons "OK"
  default 0
}

alert 0x0EA10013 kAlertChartColumnEmpty {
  icon 2
  text "Column %d holds no values."
  buttons "OK"
  default 0
}

alert 0x0EA10023 kAlertTooFewValues {
  icon 2
  text "Column %d has too few values:|at least %d are needed."
  buttons "OK"
  default 0
}

alert 0x0EA10026 kAlertNotPositive {
  icon 1
  text "Column %d holds values that are not greater than 0:|the harmonic and geometric means are not calculated."
  buttons "OK"
  default 0
}

alert 0x0EA1005E kAlertChartTooLarge {
  icon 2
  text "A chart takes at most 32000 lines and 32000 columns."
  buttons "OK"
  default 0
}

alert 0x04D20048 kAlertChartValueRange {
  icon 2
  text "The value in line %ld, column %ld lies beyond 1e99."
  buttons "OK"
  default 0
}
