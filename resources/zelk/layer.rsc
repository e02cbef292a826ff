# Texts of the GUI layer. Both libraries are built from this file: ZELK.LIB and
# INSTALL.LIB hold the same layer texts.

# A tree block that the program asks for is not in the library.
alert 0x00000001 kAlertNoBlock {
  icon 3
  text "A part of the program's resources is missing.|Please reinstall the program."
  buttons "OK"
  default 0
}

alert 0x07B40000 kAlertOutOfMemory {
  icon 3
  text "There is not enough memory to complete this operation."
  buttons "OK"
  default 0
}

alert 0x07B40001 kAlertCannotWrite {
  icon 3
  text "The file %s cannot be written.|The disk may be full or write-protected."
  buttons "OK"
  default 0
}

alert 0x07B40002 kAlertCannotOpen {
  icon 3
  text "The file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x07B40003 kAlertCannotRead {
  icon 3
  text "The file %s cannot be read."
  buttons "OK"
  default 0
}

alert 0x07B40004 kAlertNoWindow {
  icon 3
  text "A new window cannot be created."
  buttons "OK"
  default 0
}

alert 0x07B40005 kAlertNoFile {
  icon 3
  text "The file %s does not exist."
  buttons "OK"
  default 0
}

alert 0x07B40006 kAlertBadMenu {
  icon 3
  text "The menu cannot be built: its description in the resource library is faulty."
  buttons "OK"
  default 0
}

# The argument is the request's name in square brackets.
alert 0x07B40007 kAlertSystemRequest {
  icon 3
  text "A request to the system failed: %s"
  buttons "OK"
  default 0
}

# Key names shown beside menu items.
string 0x07B40008 kStrKeyCtrl "Ctrl"
string 0x07B40009 kStrKeyAlt "Alt"
string 0x07B4000A kStrKeyShift "Shift"

alert 0x07B4000B kAlertNoSystemObject {
  icon 3
  text "The system cannot create a menu or a drawing surface."
  buttons "OK"
  default 0
}

# A trace from a worker thread.
alert 0x07B4000C kAlertWorkerDebug {
  icon 1
  text "Debug message: %s"
  buttons "OK"
  default 0
}

alert 0x07B4000D kAlertMacroNoFunction {
  icon 3
  text "The macro calls the function %s, which does not exist."
  buttons "OK"
  default 0
}

alert 0x07B4000E kAlertMacroFunctionFailed {
  icon 3
  text "The macro function %s failed: its arguments are wrong, or the window it names does not exist."
  buttons "OK"
  default 0
}

# Font files of the PostScript output.
alert 0x07B40010 kAlertFontOpen {
  icon 3
  text "The font file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x07B40011 kAlertFontRead {
  icon 3
  text "The font file %s cannot be read, or it is damaged."
  buttons "OK"
  default 0
}

# A path longer than a path buffer: cut, it would name another file.
alert 0x07B40017 kAlertPathTooLong {
  icon 3
  text "The name %s is too long: a file's path may have at most %d characters."
  buttons "OK"
  default 0
}

# Printing.
alert 0x07B4000F kAlertNoQueue {
  icon 3
  text "No printer is set up, and no file was named to print to."
  buttons "OK"
  default 0
}

# Titles of the macros' output boxes.
string 0x07B40015 kStrRexxSayTitle "REXX SAY:"
string 0x07B40016 kStrRexxErrorTitle "REXX ERROR:"
