# The worksheet and drawing clipboards.

# Asked when the program ends while the clipboard holds many worksheet cells.
# Button 1 drops them; any other answer keeps them for other programs.
alert 0x15370008 kAlertKeepClipboard {
  icon 2
  text "The clipboard holds a large range of worksheet cells.|Keep them on the clipboard for other programs?"
  buttons "Keep|Discard"
  default 0
}

# The same question for the drawing clipboard, asked when it holds more than
# 500 drawing objects. Button 1 drops them.
alert 0x15370081 kAlertKeepClipboardObjects {
  icon 2
  text "The clipboard holds many drawing objects.|Keep them on the clipboard for other programs?"
  buttons "Keep|Discard"
  default 0
}

# What another program put on the clipboard as a picture is not one.
alert 0x16950F06 kAlertClipboardNotAPicture {
  icon 3
  text "The clipboard holds no picture that can be pasted.|What another program put there is damaged or of another kind."
  buttons "OK"
  default 0
}

# The clipboard offers a picture, but its data cannot be had: it is cut
# short, or the transfer file cannot be written or read back.
alert 0x16950F43 kAlertClipboardNotFetched {
  icon 3
  text "The picture on the clipboard cannot be fetched.|Its data is damaged, or the temporary file it goes through cannot be written or read."
  buttons "OK"
  default 0
}
