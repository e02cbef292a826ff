# Texts of the GUI layer. Both libraries are built from this file: ZELK.LIB and
# INSTALL.LIB hold the same layer texts.

# A tree block that the program asks for is not in the library.
alert 0x00000001 {
  icon 3
  text "A part of the program's resources is missing.|Please reinstall the program."
  buttons "OK"
  default 0
}

alert 0x07B40000 {
  icon 3
  text "There is not enough memory to complete this operation."
  buttons "OK"
  default 0
}

alert 0x07B40001 {
  icon 3
  text "The file %s cannot be written.|The disk may be full or write-protected."
  buttons "OK"
  default 0
}

alert 0x07B40002 {
  icon 3
  text "The file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x07B40003 {
  icon 3
  text "The file %s cannot be read."
  buttons "OK"
  default 0
}

alert 0x07B40004 {
  icon 3
  text "A new window cannot be created."
  buttons "OK"
  default 0
}

alert 0x07B40005 {
  icon 3
  text "The file %s does not exist."
  buttons "OK"
  default 0
}

alert 0x07B40006 {
  icon 3
  text "The menu cannot be built: its description in the resource library is faulty."
  buttons "OK"
  default 0
}

# The argument is the request's name in square brackets.
alert 0x07B40007 {
  icon 3
  text "A request to the system failed: %s"
  buttons "OK"
  default 0
}

# Key names shown beside menu items.
string 0x07B40008 "Ctrl"
string 0x07B40009 "Alt"
string 0x07B4000A "Shift"

alert 0x07B4000B {
  icon 3
  text "The system cannot create a menu or a drawing surface."
  buttons "OK"
  default 0
}

# A trace from a worker thread.
alert 0x07B4000C {
  icon 1
  text "Debug message: %s"
  buttons "OK"
  default 0
}

alert 0x07B4000D {
  icon 3
  text "The macro calls the function %s, which does not exist."
  buttons "OK"
  default 0
}

alert 0x07B4000E {
  icon 3
  text "The macro function %s failed: its arguments are wrong, or the window it names does not exist."
  buttons "OK"
  default 0
}

# Font files of the PostScript output.
alert 0x07B40010 {
  icon 3
  text "The font file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x07B40011 {
  icon 3
  text "The font file %s cannot be read, or it is damaged."
  buttons "OK"
  default 0
}

# Printing.
alert 0x07B4000F {
  icon 3
  text "No printer is set up, and no file was named to print to."
  buttons "OK"
  default 0
}
