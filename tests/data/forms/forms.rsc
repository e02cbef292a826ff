# Forms for the form tests: tree 0 holds one object of every type, tree 1 is
# a small second form for nesting, tree 2 a form without a default button.

alert 0x07B40000 {
  icon 3
  text "out of memory"
  buttons "OK"
  default 0
}

block TESTFORM {
  tree 0 {
    box at 0 0 size 60 24 id 0 {
      string "All objects" ext title at 0 1 size 0 0 id 1
      string "[Name:" at 2 3 size 8 1 id 2
      ftext "Zelk" valid "XXXXXXXXXXXXXXXXXXXX" flags editable at 11 3 size 20 1 id 3
      fboxtext "1,5" valid "XXXXXXXXXX" flags editable at 34 3 size 10 1 id 4
      text "Centred" justify center at 46 3 size 12 1 id 5
      string "Options" ext group at 2 5 size 26 6 id 6
      button "[Bold" ext check flags selectable at 3 6 size 11 1 id 7
      button "Tri-state" ext check flags selectable|default at 3 7 size 11 1 id 8
      ibox at 15 6 size 12 3 id 9 {
        button "Red" ext check flags selectable|radio at 0 0 size 10 1 id 10
        button "Green" ext check flags selectable|radio state selected at 0 1 size 10 1 id 11
        button "Blue" ext check flags selectable|radio at 0 2 size 10 1 id 12
      }
      button "Touch" ext check flags selectable|touchexit at 3 8 size 11 1 id 13
      ibox ext listbox at 30 5 size 14 5 id 14
      ibox ext dropdown at 46 5 size 12 1 id 15
      ibox ext spin at 46 7 size 8 1 id 16
      ibox ext userdraw at 46 9 size 12 1 id 17
      ibox ext multiline flags editable at 30 11 size 28 4 id 18
      ibox ext notebook at 2 12 size 26 3 id 19
      string "Disabled" state disabled at 2 16 size 10 1 id 20
      ftext "" valid "XXXXXXXX" flags editable state disabled at 13 16 size 12 1 id 21
      image at 30 16 size 2 1 id 22
        bitmap "################" "#..............#" "#.############.#" "#..............#"
               "################" "................" "#.#.#.#.#.#.#.#." ".#.#.#.#.#.#.#.#"
      image ext framedimage at 33 16 size 2 1 id 23
        bitmap "..######.." ".########." "##########" ".########." "..######.."
      boxtext "Apply" ext pushbutton flags selectable at 37 16 size 8 1 id 24
      ibox ext dotbutton flags selectable at 47 16 size 2 1 id 25
      ibox ext infobar at 2 18 size 56 1 id 26
      string "[[Hidden" flags hidden at 2 19 size 10 1 id 27
      ibox ext placeholder flags hidden at 56 1 size 2 1 id 28
      icon "icon" at 20 19 size 2 2 id 29
        bitmap "################" "#..............#" "################"
        mask   "################" "################" "################"
      title "T" at 30 19 size 4 1 id 30
      box at 36 19 size 4 1 id 31
      boxchar at 42 19 size 1 1 id 32
      boxtext "Boxed" at 48 19 size 8 1 id 33
      button "Help" flags selectable|help at 2 22 size 8 1 id 34
      button "Small" flags selectable|small at 12 22 size 8 1 id 35
      button "No exit" flags selectable at 22 22 size 10 1 id 36
      button "[Cancel" ext check flags selectable|exit at 36 22 size 10 1 id 37
      button "[OK" ext check flags selectable|exit|default at 48 22 size 10 1 id 38
    }
  }
  tree 1 {
    box at 0 0 size 30 8 {
      string "Second" ext title at 0 1 size 0 0 id 1
      ftext "" valid "XXXXXXXXXX" flags editable at 2 3 size 12 1 id 2
      button "[OK" ext check flags selectable|exit|default at 18 5 size 10 1 id 3
    }
  }
  tree 2 {
    box at 0 0 size 30 8 {
      button "[Go" ext check flags selectable|exit at 2 5 size 10 1 id 1
      button "[Stop" ext check flags selectable|exit at 16 5 size 10 1 id 2
    }
  }
}
