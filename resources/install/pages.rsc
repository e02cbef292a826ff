# The installer's window: its two pages, their texts and its questions.

block RSCMAIN {
  # The choice page: new installation, update, removal or help.
  tree 0 {
    box at 0 0 size 64 20 {
      ibox ext userdraw at 2 1 size 6 2 id 1
      string "" at 10 1 size 52 1 id 2
      string "Program:" at 2 4 size 10 1 id 3
      image bitmap "################################" "##....##########################" "##....####......................" "##....####.####################." "##........####................#." "##########....#################." "................................" "################################" flags hidden at 2 1 size 4 1 id 4
      string "Version:" at 2 5 size 10 1 id 5
      string "" at 13 4 size 49 1 id 6
      string "" at 13 5 size 49 1 id 7
      image bitmap "................................" "..####.........................." "..####....######################" "..####....#....................#" "..########....################.#" "..........####.................#" "################################" "................................" flags hidden at 2 1 size 4 1 id 8
      string "" at 2 17 size 60 1 id 9
      button "New installation" flags selectable|default at 16 8 size 32 1 id 10
      button "Update an installation" flags selectable at 16 10 size 32 1 id 11
      button "Remove an installation" flags selectable at 16 12 size 32 1 id 12
      button "Help" flags selectable at 16 14 size 32 1 id 13
    }
  }
  # The options page: the text, the target folder and the run's progress.
  tree 1 {
    box at 0 0 size 64 20 {
      string "" at 2 1 size 60 1 id 1
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 2 3 size 60 1 id 2
      string "" at 2 5 size 8 1 id 3
      string "" at 11 5 size 51 1 id 4
      string "" at 2 6 size 8 1 id 5
      string "" at 11 6 size 51 1 id 6
      text "" ext multiline at 2 8 size 60 8 id 7
      button "Start" flags selectable|default at 2 18 size 12 1 id 8
      button "" flags selectable at 26 18 size 12 1 id 9
      button "Help" flags selectable at 50 18 size 12 1 id 10
    }
  }
}

# The window, the help file and the text file shown on the options page.
string 0x00010006 kInsHelpName "INSTALL.HLP"
string 0x00010009 kInsTextFileName "README.TXT"
string 0x00010024 kInsTextWindowTitle "Zelk Install"
string 0x00010023 kInsTextWelcome "Welcome to the installation of Zelk."

# Titles of the options page, and the status line while searching.
string 0x0001000A kInsTextNewTitle "Choose the folder to install Zelk into, then press Start."
string 0x0001000B kInsTextUpdateTitle "Zelk will be updated in this folder. Press Start."
string 0x0001000C kInsTextSearching "Searching for an installation of Zelk..."

alert 0x0001000F kInsAlertCreateParent {
  icon 2
  text "The folder %s does not exist.|Do you want to create it?"
  buttons "Cancel|Create"
  default 1
}

alert 0x00010013 kInsAlertNotAbsolute {
  icon 3
  text "Please type the target folder as a full path beginning with /."
  buttons "OK"
  default 0
}

alert 0x00010014 kInsAlertBadTarget {
  icon 3
  text "The folder %s cannot be used as the target."
  buttons "OK"
  default 0
}

alert 0x00010016 kInsAlertAbort {
  icon 2
  text "Do you want to stop the installation?"
  buttons "Stop|Continue"
  default 1
}

alert 0x0001001A kInsAlertRemoveAsk {
  icon 2
  text "Zelk was found in %s.|Do you want to remove it?"
  buttons "Keep it|Remove"
  default 0
}

alert 0x0001001B kInsAlertNotFound {
  icon 2
  text "No installation of Zelk was found (no folder holds %s).|Do you want to make a new installation?"
  buttons "Exit|New installation"
  default 1
}

alert 0x0001001C kInsAlertRemoved {
  icon 1
  text "Zelk has been removed.|Do you want to make a new installation?"
  buttons "Exit|New installation"
  default 0
}

alert 0x00010025 kInsAlertKept {
  icon 1
  text "Nothing was removed: Zelk stays in %s.|Do you want to make a new installation?"
  buttons "Exit|New installation"
  default 0
}

alert 0x00010026 kInsAlertRemovedInPart {
  icon 2
  text "Zelk was removed only in part: %s still holds what could not be removed.|Do you want to make a new installation?"
  buttons "Exit|New installation"
  default 0
}

alert 0x15370000 kInsAlertNoWindow {
  icon 3
  text "The installer's window cannot be opened."
  buttons "OK"
  default 0
}
