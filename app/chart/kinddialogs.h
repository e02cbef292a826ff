#pragma once
// The option dialogs of the chart kinds: the subkind and a few options of
// each kind, on the values the kind's command keeps. Each answers 1 when
// left with OK, which alone writes the values back, else 0.
#include <cstdint>
#include <string>

// Objects the tests and the commands name.
enum : int16_t {
    kPieOk = 10,
    kLineOk = 25,
    kTableOk = 13,
    kLine3dOk = 13,
    kProfileOk = 16,
    kSpecialOk = 23,
    kBarOk = 34,
    kPolarOk = 19,
    kPolarCancel = 20,
    kSurfaceOk = 23,
    kSurfaceGridButton = 26,
    kIsoLineOk = 8,
    kIsoLineGridButton = 11,
};

int16_t pieDialog(int16_t *subkind, int16_t *percent);
// joined: whether lines join the points. The Points choice is subkind 1
// with the points not joined (a scatter chart), its symbols always on.
int16_t lineDialog(int16_t *subkind, int16_t *symbols, int16_t *percent, int16_t *joined);
// index 0 to 3; scale as shown (1.0 to 5.0).
int16_t tableDialog(int16_t *index, int16_t *option, int16_t *option2, int16_t *frame, double *scale);
int16_t line3dDialog(int16_t *subkind, int16_t *symbols, int16_t *joined);
int16_t profileDialog(int16_t *subkind, int16_t *symbols, int16_t *kindOption);
int16_t specialDialog(int16_t *subkind, int16_t *kindOption);
int16_t barDialog(int16_t *subkind, int16_t *kindOption, int16_t *percent, int16_t *polygonSides,
                  int16_t *columnShape, int16_t *columnOption);
// startAngle in tenths of a degree; direction +1 or -1.
int16_t polarDialog(int16_t *subkind, int16_t *angleUnit, int16_t *startAngle, int16_t *direction,
                    int16_t *symbols);

struct SurfaceDialogValues {
    int16_t subkind = 4;
    int16_t fifthSwitch = 1;
    int16_t symbols = 1;
    int16_t pointMode = 1;  // the inverse of the chart's pointChartMode
    int16_t surfaceOption = 0;
    double symbolSize = 0.3;  // in the unit named by unitName
    std::string unitName;
    int16_t filled = 1;
    int16_t optionBitsA = 1;
    int16_t optionBitsB = 1;
    int16_t gridPresent = 0;  // the chart has a gridded matrix to save
    int16_t gridChosen = 0;   // out: a grid data file was chosen into gridFile
    std::string gridFile;
};
int16_t surfaceDialog(SurfaceDialogValues *values);
int16_t isoLineDialog(int16_t *subkind, int16_t *filled, int16_t gridPresent, int16_t *gridChosen,
                      std::string *gridFile);
