# Texts of the formula language and of column computation.

# Messages of the compile errors, indexed by the error code.
string 0x04D2000E "No error."
string 0x04D2000F "This character is not allowed here, or the number is too long."
string 0x04D20010 "Unknown name or column reference."
string 0x04D20011 "A number, a column, a function or \"(\" is expected here."
string 0x04D20012 "The formula is too long."
string 0x04D20013 "\")\" is expected here."
string 0x04D20014 "\"(\" is expected after the function name."
string 0x04D20015 "Unexpected text after the end of the formula."
string 0x04D2004D "The parameters must be a, b, c, ... without a gap."
string 0x04D2004E "LINE cannot be used in a fit formula."
string 0x04D2004F "MEAN can only be used in a fit formula."
# Title of the formula editor, followed by the column number and " =".
string 0x04D20050 kEditorTitle "S"


alert 0x04D2000A kAlertFormulaDivideByZero {
  icon 2
  text "Division by zero in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000B kAlertFormulaLogDomain {
  icon 2
  text "Logarithm of a number not greater than 0 in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000C kAlertFormulaSqrtDomain {
  icon 2
  text "Square root of a negative number in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000D kAlertColumnsNotComputed {
  icon 2
  text "Some columns could not be computed.|Their formulas contain errors, or refer to missing columns, to themselves or to each other."
  buttons "OK"
  default 0
}

alert 0x04D2004A kAlertComputeFault {
  icon 3
  text "A floating-point error stopped the computation.|The values computed until then were kept."
  buttons "OK"
  default 0
}

alert 0x04D200A0 kAlertRenumberTooLong {
  icon 2
  text "The column references in the formula of column %li could not be renumbered: it would become too long.|The formula was left as it was; correct its references."
  buttons "OK"
  default 0
}

alert 0x04D200A1 kAlertRenumberDeletedReference {
  icon 2
  text "The formula of column %li referred to the deleted column.|That reference now reads S0; correct the formula before computing."
  buttons "OK"
  default 0
}


# The formula editor (tree 0) and the box that shows a formula with its error (tree 1).
block RSCEDFOR {
  tree 0 {
    box at 0 0 size 64 19 {
      string "Formula" ext title at 0 0 size 0 0 id 1
      string "" at 2 3 size 10 1 id 2
      string "Columns: S1, S2, ...   Line number: LINE" at 2 7 size 60 1 id 3
      string "Operators: + - * / ^ and ( )" at 2 8 size 60 1 id 4
      string "Functions: SIN COS TAN ASIN ACOS ATAN DEG RAD" at 2 9 size 60 1 id 5
      string "EXP LN LOG SQRT FAC" at 13 10 size 49 1 id 6
      string "Constants: PI, E" at 2 11 size 60 1 id 7
      string "A # starts a comment." at 2 12 size 60 1 id 8
      box at 1 6 size 62 8 id 9 {
        string "" at 0 0 size 0 0 id 10
        string "" at 0 0 size 0 0 id 11
        string "" at 0 0 size 0 0 id 12
      }
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 3 size 50 1 id 13
      string "" flags hidden at 12 4 size 50 1 id 14
      string "Decimals:" at 2 15 size 10 1 id 15
      ftext "" valid "99" flags editable at 12 15 size 4 1 id 16
      button "OK and [compute" ext check flags selectable|exit at 20 17 size 16 1 id 17
      button "[OK" ext check flags selectable|exit|default at 38 17 size 10 1 id 18
      button "[Cancel" ext check flags selectable|exit at 50 17 size 10 1 id 19
    }
  }
  tree 1 {
    box at 0 0 size 60 10 {
      string "Error in the formula" ext title at 0 0 size 0 0 id 1
      string "Formula:" at 2 3 size 10 1 id 2
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 12 3 size 46 1 id 3
      string "Error:" at 2 5 size 10 1 id 4
      string "" at 12 5 size 46 1 id 5
      button "[OK" ext check flags selectable|exit|default at 48 8 size 10 1 id 6
    }
  }
}
