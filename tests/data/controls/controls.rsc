# Forms for the tests of the layer's own controls, form keys, notebook pages,
# alerts and the layer's forms.

alert 0x07B40000 {
  icon 3
  text "out of memory"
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

alert 0x0ABC0001 {
  icon 3
  text "The file %s cannot be opened."
  buttons "OK"
  default 0
}

alert 0x0ABC0002 {
  icon 2
  text "Save the changes to %s?|%i lines changed."
  buttons "Yes|No|Cancel"
  default 2
}

# No conversions: the alerts raised without arguments.
alert 0x0ABC0005 {
  icon 1
  text "Nothing to format."
  buttons "OK|Cancel"
  default 1
}

# Without its final "@".
string 0x0ABC0003 "3@A broken definition@OK@0"
# Without any "@".
string 0x0ABC0004 "broken"

block TESTCTL {
  # Lists, user-drawn buttons, image buttons, painted push buttons, the info bar.
  tree 0 {
    box at 0 0 size 60 20 {
      string "Controls" ext title at 0 1 size 0 0 id 1
      ibox ext listbox at 2 3 size 16 5 id 2
      ibox ext dropdown at 20 3 size 16 1 id 3
      ibox ext userdraw at 38 3 size 10 2 id 4
      ibox ext userdraw flags exit at 50 3 size 8 2 id 5
      ibox at 2 10 size 20 3 id 6 {
        image ext framedimage flags radio at 0 0 size 2 1 id 7
          bitmap "..######.." ".########." "##########" ".########." "..######.."
        image ext framedimage flags radio at 4 0 size 2 1 id 8
          bitmap "##########" "#........#" "#........#" "#........#" "##########"
        image flags touchexit at 8 0 size 2 1 id 9
          bitmap "################" "#..............#" "################"
      }
      boxtext "Apply" ext pushbutton flags selectable at 24 10 size 8 1 id 10
      ibox ext dotbutton flags selectable at 34 10 size 2 1 id 11
      ibox ext infobar at 2 15 size 56 1 id 12
      button "[Cancel" ext check flags selectable|exit at 36 17 size 10 1 id 13
      button "[OK" ext check flags selectable|exit|default at 48 17 size 10 1 id 14
    }
  }
  # Focus and accelerators: edit fields, buttons with mnemonics, a digit.
  tree 1 {
    box at 0 0 size 50 12 {
      string "Keys" ext title at 0 1 size 0 0 id 1
      ftext "abc" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 2 3 size 20 1 id 2
      ftext "" valid "XXXXXXXXXX" flags editable state disabled at 2 5 size 12 1 id 3
      ftext "" valid "XXXXXXXXXX" flags editable at 2 7 size 12 1 id 4
      button "[1st" flags selectable|exit at 26 3 size 8 1 id 5
      button "[Apply" flags selectable at 26 5 size 8 1 id 6
      button "[Cancel" ext check flags selectable|exit at 26 9 size 10 1 id 7
      button "[OK" ext check flags selectable|exit|default at 38 9 size 10 1 id 8
    }
  }
  # A form with a notebook.
  tree 2 {
    box at 0 0 size 50 16 {
      string "Book" ext title at 0 1 size 0 0 id 1
      ibox ext notebook at 2 3 size 40 9 id 2
      button "[OK" ext check flags selectable|exit|default at 38 13 size 10 1 id 3
    }
  }
  # Two pages, with titles of 6 and 10 characters.
  tree 3 {
    box at 0 0 size 30 6 {
      string "Page 1" ext title at 0 0 size 0 0 id 1
      ftext "" valid "XXXXXXXXXX" flags editable at 2 2 size 12 1 id 2
    }
  }
  tree 4 {
    box at 0 0 size 30 6 {
      string "Second tab" ext title at 0 0 size 0 0 id 1
      button "[Go" flags selectable at 2 2 size 8 1 id 2
    }
  }
  # One object that takes the focus; no default button.
  tree 5 {
    box at 0 0 size 30 8 {
      ftext "" valid "XXXXXXXXXX" flags editable at 2 2 size 12 1 id 1
      string "Nothing else" at 2 4 size 12 1 id 2
    }
  }
  # The info-bar look on the whole form.
  tree 6 {
    box ext infobar at 0 0 size 40 3 {
      string "Status" at 2 1 size 10 1 id 1
    }
  }
  # A group box holding a check box in the row below its title.
  tree 7 {
    box at 0 0 size 30 7 {
      string "Group" ext title at 0 0 size 0 0 id 1
      string "Options" ext group at 2 2 size 26 4 id 2
      button "[Bold" ext check flags selectable at 3 3 size 11 1 id 3
    }
  }
}
