# Trees of the GUI layer that both programs use: the macro input form, the
# progress form and the character table.

block RSCVYR {
  # A macro reads a line from the user: object 2 is the input field.
  tree 0 {
    box at 0 0 size 52 7 {
      string "Macro input" ext title at 0 0 size 0 0 id 1
      ftext "" valid "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
        "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" flags editable at 2 3 size 48 1 id 2
      button "OK" ext check flags selectable|exit|default at 40 5 size 10 1 id 3
    }
  }
  # Progress of a long operation: title, message, the bar, Cancel.
  tree 1 {
    box at 0 0 size 48 10 {
      string "" at 2 3 size 44 1 id 1
      string "" at 2 4 size 44 1 id 2
      ibox ext userdraw at 2 6 size 44 1 id 3
      button "Cancel" ext check flags selectable|exit|default at 19 8 size 10 1 id 4
      string "Please wait" ext title at 0 0 size 0 0 id 5
    }
  }
  # The character table: a grid of 8 rows of 32 characters.
  tree 2 {
    box at 0 0 size 54 16 {
      string "Character table" ext title at 0 0 size 0 0 id 1
      string "Click the character to insert:" at 2 3 size 40 1 id 2
      ibox ext userdraw at 2 4 size 50 9 id 3
      button "Cancel" ext check flags selectable|exit|default at 42 14 size 10 1 id 4
    }
  }
}
