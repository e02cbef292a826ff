# Refusals of the path commands and the node editor: each says why the
# command did nothing.

# Smooth on a node that begins its path or sub-path: nothing lies before it
# to line its control point up with.
alert 0x16950F40 kAlertNodeStartsPath {
  icon 1
  text "This point begins its path, so it has no segment before it.|Only a point between two segments can be made smooth."
  buttons "OK"
  default 0
}

# Split with no selected path of several parts.
alert 0x16950F41 kAlertNothingToSplit {
  icon 1
  text "The selection holds no path of several parts to split.|Paths are made of parts by Combine or by breaking them in the node editor."
  buttons "OK"
  default 0
}

# Join when the two selected objects do not both become paths.
alert 0x16950F42 kAlertNothingToJoin {
  icon 1
  text "Only two lines or paths can be joined, and the selection holds another kind of object."
  buttons "OK"
  default 0
}
