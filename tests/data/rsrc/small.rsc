# A small library for the loader's tests: two string tables, a tree block with
# every kind of record, and the alert for a missing block.

string 0x00100000 "first"
string 0x00100001 "middle"
string 0x00100002 "last"
string 0x00110000 "kept\x9E\x01"

alert 0x00000001 {
  icon 3
  text "missing block"
  buttons "OK"
  default 0
}

block TEST {
  tree 0 {
    box at 0 0 size 40 10 state fixedscale {
      button "A\x9E\x01\x02\x03\x04" state fixedscale at 2-1 1 size 8 1 id 1
      button "Check" ext check flags selectable state fixedscale at 2 1 size 8 1 id 2
      ftext "ab" template "__\x01" valid "XXXXX" flags editable state fixedscale at 1 2 size 10 1 id 3
      text "small" font small state fixedscale at 0 1 size 5 1 id 4
      image color 1 state fixedscale at 0 0 size 2 1 id 5
        bitmap "#.......#......." "........########"
      ibox ext spin at 0 0 size 4 1 id 6
      ibox ext notebook at 0 0 size 20 5 id 7
      ibox ext userdraw at 0 0 size 4 1 id 8
      icon "label" at 0 0 size 2 2 id 9
        bitmap "################" "#..............#"
        mask   "################" "################"
      string "Dialog title" ext title at 0 0 size 0 0 id 10
    }
  }
  tree 1 {
    ibox at 0 0 size 1 1
  }
}
