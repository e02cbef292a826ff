# Alerts of the installer for its tests: each text is its id, then its
# arguments, one per line, so that a test can tell which alert it saw.

string 0x00010002 "Copy from:"
string 0x00010003 "Copy to:"
string 0x00010004 "Removing"
string 0x00010005 "ZELK.INS"
string 0x00010008 "ZELK.LOG"

alert 0x0001000E {
  icon 3
  text "A0001000E|%s|%s"
  buttons "Cancel|Retry"
  default 1
}

alert 0x00010010 {
  icon 3
  text "A00010010"
  buttons "OK"
  default 0
}

alert 0x00010012 {
  icon 3
  text "A00010012"
  buttons "OK"
  default 0
}

alert 0x00010015 {
  icon 3
  text "A00010015"
  buttons "OK"
  default 0
}

alert 0x00010018 {
  icon 3
  text "A00010018|%s"
  buttons "OK"
  default 0
}

alert 0x00010019 {
  icon 3
  text "A00010019|%s"
  buttons "OK"
  default 0
}

alert 0x0001001E {
  icon 3
  text "A0001001E|%s|%lld|%lld"
  buttons "Install anyway|Stop"
  default 1
}

alert 0x0001001F {
  icon 3
  text "A0001001F|%s"
  buttons "OK"
  default 0
}

alert 0x00010020 {
  icon 3
  text "A00010020|%s"
  buttons "OK"
  default 0
}

alert 0x00010021 {
  icon 3
  text "A00010021|%s"
  buttons "OK"
  default 0
}

alert 0x00010022 {
  icon 3
  text "A00010022|%s"
  buttons "OK"
  default 0
}

alert 0x15370001 {
  icon 3
  text "A15370001"
  buttons "OK"
  default 0
}

alert 0x15370002 {
  icon 3
  text "A15370002|%s"
  buttons "OK"
  default 0
}

alert 0x15370003 {
  icon 3
  text "A15370003|%s"
  buttons "OK"
  default 0
}

alert 0x15370004 {
  icon 3
  text "A15370004|%s"
  buttons "OK"
  default 0
}

alert 0x07B40000 {
  icon 3
  text "A07B40000"
  buttons "OK"
  default 0
}

alert 0x07B40001 {
  icon 3
  text "A07B40001|%s"
  buttons "OK"
  default 0
}

alert 0x07B40002 {
  icon 3
  text "A07B40002|%s"
  buttons "OK"
  default 0
}
