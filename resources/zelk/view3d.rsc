# The 3D view dialog: 4 the preview (its handles: 5 the light, 6 the eye),
# 7 elevation, 8 turn, 13 eye distance, 14 projection, 17 light depth,
# 19 shading strength, 20 OK, 21 Cancel, 23 the values as numbers.
# Tree 1, the values as numbers: 3, 5, 7 light x, y, z; 13 turn,
# 15 elevation; 20, 22, 24 eye x, height, distance; 29 OK.
block RSCROT {
  tree 0 {
    box at 0 0 size 72 20 {
      string "3D view" ext title at 0 0 size 0 0 id 1
      string "" flags hidden at 0 0 size 1 1 id 2
      string "" flags hidden at 0 0 size 1 1 id 3
      ibox ext userdraw at 2 2 size 36 13 id 4
      string "" flags hidden at 0 0 size 1 1 id 5
      string "" flags hidden at 0 0 size 1 1 id 6
      ibox ext spin flags editable at 58 4 size 8 1 id 7
      ibox ext spin flags editable at 58 2 size 8 1 id 8
      string "" flags hidden at 0 0 size 1 1 id 9
      string "" flags hidden at 0 0 size 1 1 id 10
      string "" flags hidden at 0 0 size 1 1 id 11
      string "Eye [distance:" at 40 8 size 17 1 id 12
      ibox ext spin flags editable at 58 8 size 8 1 id 13
      ibox ext dropdown at 52 6 size 18 1 id 14
      string "" flags hidden at 0 0 size 1 1 id 15
      string "[Light depth:" at 40 10 size 17 1 id 16
      ibox ext spin flags editable at 58 10 size 8 1 id 17
      string "[Shading:" at 40 12 size 17 1 id 18
      ibox ext spin flags editable at 58 12 size 8 1 id 19
      button "OK" flags selectable|exit|default at 46 18 size 11 1 id 20
      button "Cancel" flags selectable|exit at 59 18 size 11 1 id 21
      button "Help" flags selectable|help at 2 18 size 10 1 id 22
      button "[Values..." flags selectable|touchexit at 40 14 size 18 1 id 23
      string "Turn:" at 40 2 size 17 1 id 24
      string "Elevation:" at 40 4 size 17 1 id 25
      string "Projection:" at 40 6 size 11 1 id 26
      string "%" at 67 12 size 3 1 id 27
      string "Drag the red light and the blue eye." at 2 16 size 36 1 id 28
    }
  }
  tree 1 {
    box at 0 0 size 50 19 {
      string "3D view in numbers" ext title at 0 0 size 0 0 id 1
      string "Light [x:" at 2 2 size 12 1 id 2
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 2 size 9 1 id 3
      string "Light [y:" at 2 4 size 12 1 id 4
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 4 size 9 1 id 5
      string "Light [z:" at 2 6 size 12 1 id 6
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 6 size 9 1 id 7
      string "" flags hidden at 0 0 size 1 1 id 8
      string "" flags hidden at 0 0 size 1 1 id 9
      string "" flags hidden at 0 0 size 1 1 id 10
      string "" flags hidden at 0 0 size 1 1 id 11
      string "[Turn:" at 26 2 size 12 1 id 12
      ftext "" valid "XXXXXX" flags editable at 39 2 size 9 1 id 13
      string "[Elevation:" at 26 4 size 12 1 id 14
      ftext "" valid "XXXXXX" flags editable at 39 4 size 9 1 id 15
      string "" flags hidden at 0 0 size 1 1 id 16
      string "" flags hidden at 0 0 size 1 1 id 17
      string "" flags hidden at 0 0 size 1 1 id 18
      string "Eye [x:" at 2 9 size 12 1 id 19
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 9 size 9 1 id 20
      string "Eye [height:" at 2 11 size 12 1 id 21
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 11 size 9 1 id 22
      string "Eye di[stance:" at 2 13 size 12 1 id 23
      ftext "" valid "XXXXXXXXXXXX" flags editable at 15 13 size 9 1 id 24
      string "" flags hidden at 0 0 size 1 1 id 25
      string "" flags hidden at 0 0 size 1 1 id 26
      string "" flags hidden at 0 0 size 1 1 id 27
      string "" flags hidden at 0 0 size 1 1 id 28
      button "OK" flags selectable|exit|default at 24 17 size 11 1 id 29
      button "Cancel" flags selectable|exit at 37 17 size 11 1 id 30
    }
  }
}

string 0x0EA1004D kStrProjectionParallel "Parallel"
string 0x0EA1004E kStrProjectionPerspective "Perspective"
string 0x0EA1004F kStrProjectionObliqueHalf "Oblique, half depth"
string 0x0EA10050 kStrProjectionObliqueFull "Oblique, full depth"
