# The arrange commands that find their work done already: each says so
# instead of leaving the drawing as it was without a word.

alert 0x16950F44 kAlertAlreadyInFront {
  icon 1
  text "The selection is in front of the other objects already."
  buttons "OK"
  default 0
}

alert 0x16950F45 kAlertAlreadyAtBack {
  icon 1
  text "The selection is behind the other objects already."
  buttons "OK"
  default 0
}

alert 0x16950F46 kAlertAlreadyLocked {
  icon 1
  text "The selected objects are locked already."
  buttons "OK"
  default 0
}

alert 0x16950F47 kAlertNothingLocked {
  icon 1
  text "None of the selected objects is locked, so there is nothing to unlock."
  buttons "OK"
  default 0
}

alert 0x16950F48 kAlertAlreadyAligned {
  icon 1
  text "The selected objects are in place already."
  buttons "OK"
  default 0
}

alert 0x16950F49 kAlertDistributeNeedsThree {
  icon 1
  text "Distributing spaces out three objects or more: select at least three."
  buttons "OK"
  default 0
}
