# The worksheet clipboard.

# Asked when the program ends while the clipboard holds many worksheet cells.
# Button 1 drops them; any other answer keeps them for other programs.
alert 0x15370008 kAlertKeepClipboard {
  icon 2
  text "The clipboard holds a large range of worksheet cells.|Keep them on the clipboard for other programs?"
  buttons "Keep|Discard"
  default 0
}
