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
string 0x04D20050 "S"


alert 0x04D2000A {
  icon 2
  text "Division by zero in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000B {
  icon 2
  text "Logarithm of a number not greater than 0 in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000C {
  icon 2
  text "Square root of a negative number in column %li, line %li."
  buttons "Stop|Continue"
  default 0
}

alert 0x04D2000D {
  icon 2
  text "Some columns could not be computed.|Their formulas contain errors, or refer to missing columns, to themselves or to each other."
  buttons "OK"
  default 0
}

alert 0x04D2004A {
  icon 3
  text "A floating-point error stopped the computation.|The values computed until then were kept."
  buttons "OK"
  default 0
}

alert 0x04D200A0 {
  icon 2
  text "The column references in the formula of column %li could not be renumbered: it would become too long.|The formula was left as it was; correct its references."
  buttons "OK"
  default 0
}

alert 0x04D200A1 {
  icon 2
  text "The formula of column %li referred to the deleted column.|That reference now reads S0; correct the formula before computing."
  buttons "OK"
  default 0
}

