# Texts of the column-type dialog and command.

alert 0x04D2003C kAlertBadDefinition {
  icon 3
  text "This is not a column-type definition.|Write items such as X, Y, Z, DEV, DEV+ or DEV-, each|with L or R before it for the axis set, separated by|commas; a slash ends the part used once, and the items|after it repeat."
  buttons "OK"
  default 0
}

alert 0x04D2003D kAlertDeleteDefinition {
  icon 2
  text "Delete the selected definition from the list?"
  buttons "Cancel|Delete"
  default 0
}
