# Texts of the installer. The layer's texts come from zelk/layer.rsc.

# Labels of the button that ends the installer or stops an installation.
string 0x00010000 kInsTextExit "Exit"
string 0x00010001 kInsTextAbort "Abort"

# What the copy progress shows, and the names of the script and the log.
string 0x00010002 kInsTextCopyFrom "Copying:"
string 0x00010003 kInsTextCopyTo "To:"
string 0x00010004 kInsTextRemoving "Removing"
string 0x00010005 kInsScriptName "ZELK.INS"
string 0x00010008 kInsLogName "ZELK.LOG"

alert 0x0001000E kInsAlertInsertDisk {
  icon 2
  text "%s|Insert it into drive %s."
  buttons "Cancel|OK"
  default 1
}

alert 0x00010010 kInsAlertInstalled {
  icon 1
  text "Zelk has been installed."
  buttons "OK"
  default 0
}

alert 0x00010012 kInsAlertUpdated {
  icon 1
  text "Zelk has been updated."
  buttons "OK"
  default 0
}

alert 0x00010015 kInsAlertFailed {
  icon 3
  text "The installation could not be completed."
  buttons "OK"
  default 0
}

alert 0x00010018 kInsAlertCannotDelete {
  icon 3
  text "The file %s cannot be deleted."
  buttons "OK"
  default 0
}

alert 0x00010019 kInsAlertCannotRemove {
  icon 3
  text "The folder %s cannot be removed.|It may still hold files."
  buttons "OK"
  default 0
}

alert 0x0001001E kInsAlertLowSpace {
  icon 2
  text "There is not enough space for %s:|%lld KB free, %lld KB needed."
  buttons "Install anyway|Stop"
  default 1
}

alert 0x0001001F kInsAlertBadZip {
  icon 3
  text "The zip file %s is damaged or of a kind that cannot be read."
  buttons "OK"
  default 0
}

alert 0x00010020 kInsAlertCannotRead {
  icon 3
  text "The file %s cannot be read."
  buttons "OK"
  default 0
}

alert 0x00010021 kInsAlertCannotWrite {
  icon 3
  text "The file %s cannot be written."
  buttons "OK"
  default 0
}

alert 0x00010022 kInsAlertCannotCopy {
  icon 3
  text "The file %s cannot be copied."
  buttons "OK"
  default 0
}

alert 0x15370001 kInsAlertNoMemory {
  icon 3
  text "There is not enough memory to complete this operation."
  buttons "OK"
  default 0
}

alert 0x15370002 kInsAlertCannotOpenFile {
  icon 3
  text "The file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x15370003 kInsAlertCannotReadFile {
  icon 3
  text "The file %s cannot be read."
  buttons "OK"
  default 0
}

alert 0x15370004 kInsAlertCannotWriteLog {
  icon 3
  text "The install log %s cannot be written."
  buttons "OK"
  default 0
}
