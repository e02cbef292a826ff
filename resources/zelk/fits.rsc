# Texts of the curve fits: the statistics block, the nonlinear fit and its
# formula libraries.

# The fits share the chart core's floating-point alert, 0x0EA10029 (chart.rsc).

alert 0x0EA1002A kAlertFitEvaluation {
  icon 2
  text "The fit formula cannot be calculated at every data point|(a division by zero, or a logarithm or square root outside its range).|The fit has been switched off."
  buttons "OK"
  default 0
}

alert 0x0EA1002B kAlertFitFormulaError {
  icon 2
  text "The fit formula|%s|cannot be used: %s"
  buttons "OK"
  default 0
}

# Statistics block of a fitted series.
string 0x0EA1002C kStrFitEta "Eta"
# The chart's markup raises the character after "^".
string 0x0EA1002D kStrFitVariance "s^2"
string 0x0EA1002E kStrFitDeviation "s"
string 0x0EA10030 kStrFitRegression "Polynomial regression"
string 0x0EA10033 kStrFitParameters "Parameters:"
string 0x0EA10034 kStrFitNonlinear "Nonlinear fit"
string 0x0EA10F50 kStrFitUndefined "Eta and p undefined: the Y values do not vary"

alert 0x04D20001 kAlertDeleteFormula {
  icon 2
  text "Delete this formula from the list?"
  buttons "Delete|Cancel"
  default 1
}

# The nonlinear fit: 3 the formula list, 5 the formula, 15-21 start values,
# 23-29 steps, 30-36 tolerances of a to g, 39 the iteration limit, 40 OK,
# 43 add the formula to the list, 44 delete the selected formula.
block RSCNONL {
  tree 0 {
    box at 0 0 size 64 25 {
      string "Nonlinear fit" ext title at 0 0 size 0 0 id 1
      string "[Formulas:" at 2 2 size 30 1 id 2
      ibox ext listbox at 2 3 size 46 6 id 3
      string "[y =" at 2 10 size 4 1 id 4
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 7 10 size 55 1 id 5
      string "a" at 4 13 size 2 1 id 6
      string "b" at 4 14 size 2 1 id 7
      string "c" at 4 15 size 2 1 id 8
      string "d" at 4 16 size 2 1 id 9
      string "e" at 4 17 size 2 1 id 10
      string "f" at 4 18 size 2 1 id 11
      string "g" at 4 19 size 2 1 id 12
      string "Start value" at 7 12 size 14 1 id 13
      string "Step" at 23 12 size 14 1 id 14
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 13 size 14 1 id 15
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 14 size 14 1 id 16
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 15 size 14 1 id 17
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 16 size 14 1 id 18
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 17 size 14 1 id 19
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 18 size 14 1 id 20
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 7 19 size 14 1 id 21
      string "Tolerance" at 39 12 size 14 1 id 22
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 13 size 14 1 id 23
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 14 size 14 1 id 24
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 15 size 14 1 id 25
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 16 size 14 1 id 26
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 17 size 14 1 id 27
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 18 size 14 1 id 28
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 23 19 size 14 1 id 29
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 13 size 14 1 id 30
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 14 size 14 1 id 31
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 15 size 14 1 id 32
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 16 size 14 1 id 33
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 17 size 14 1 id 34
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 18 size 14 1 id 35
      ftext "" valid "XXXXXXXXXXXXXXX" flags editable at 39 19 size 14 1 id 36
      string "[Iterations (at most 999999):" at 2 21 size 30 1 id 37
      string "" at 42 21 size 1 1 id 38
      ftext "" valid "XXXXXX" flags editable at 33 21 size 8 1 id 39
      button "OK" flags selectable|exit|default at 26 23 size 10 1 id 40
      button "Cancel" flags selectable|exit at 38 23 size 10 1 id 41
      button "Help" flags selectable|help at 50 23 size 10 1 id 42
      button "[Add" flags selectable at 50 3 size 12 1 id 43
      button "[Delete" flags selectable at 50 5 size 12 1 id 44
    }
  }
  # Progress: 8 the column, 3 the iteration, 6 the residual deviation, 4 cancel.
  tree 1 {
    box at 0 0 size 40 8 {
      string "Nonlinear fit" ext title at 0 0 size 0 0 id 1
      string "Column:" at 2 2 size 12 1 id 2
      string "" at 16 3 size 10 1 id 3
      button "Cancel" flags selectable|exit at 15 6 size 10 1 id 4
      string "Iteration:" at 2 3 size 12 1 id 5
      string "" at 16 4 size 20 1 id 6
      string "Deviation:" at 2 4 size 12 1 id 7
      string "" at 16 2 size 10 1 id 8
    }
  }
}
