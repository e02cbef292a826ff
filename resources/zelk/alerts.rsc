# Texts of the layer's own forms: the progress form while a file is read or
# written, and the question that Cancel asks. INSTALL.LIB holds the same
# texts (install/alerts.rsc).

# The progress form's title for a file; the argument is its path.
string 0x07B40012 kAlertProgressFileTitle "Working on %s"

# The progress form's message while a file is read or written.
string 0x07B40013 kAlertProgressFileText "Reading and writing the file..."

# Cancel in a progress form: the second button stops the work.
alert 0x07B40014 kAlertProgressCancel {
  icon 2
  text "Do you want to stop this operation?"
  buttons "Continue|Stop"
  default 0
}
