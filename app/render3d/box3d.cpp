/*
 * Draws the frame from back to front dependencies: the floor's record index comes first because
 * the Z and X axes are drawn linked to it, while the Y axis is drawn between them unlinked.
 */
#include "app/render3d/box3d.h"

#include <algorithm>

#include "app/plot/axisdraw.h"
#include "app/plot/chartids.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/xychart.h"

void drawBoxAxes3d(ChartDef *chart, double plate) {
    ChartAxis &ax = chart->axis(kAxisX), &ay = chart->axis(kAxisY), &az = chart->axis(kAxisZ);
    const double X = ax.placement[0], Y = ax.placement[1], Z = ax.placement[2];
    const double wall = ay.wallBox ? ay.wallThickness : 0.0;
    int32_t floor = 0;
    if (plate > 0) {
        sceneSetPickId(frameElementOf(kAxisX), 0);
        sceneSetPen(1, 1);
        sceneSetFillPattern(255);
        const double t = std::max(ax.wallThickness, az.wallThickness);
        // The top face lies at Y. With plate 0.5, wall 0.2 and X length 10, it starts 0.7 left of
        // X and is 11.2 wide, ending 0.5 past the axis. A negative result becomes 0, as without a
        // plate.
        floor = std::max(0, sceneAddBoxD(X - plate - wall, Y - t, Z, 2 * plate + ax.length + wall, t,
                                         -(2 * plate + az.length + (ay.farSideCopy ? wall : 0.0))));
    }
    const double back = Z - (2 * plate + az.length);
    az.scaleExtra[0] = X - plate;
    az.scaleExtra[1] = Y;
    az.scaleExtra[2] = -(2 * plate + ax.length);
    sceneSetLinkId(floor);
    drawAxis(kWallBack, &az, kAxisZ, chart, 1);
    // Cleared so that the Y axis does not inherit the floor's link.
    sceneSetLinkId(0);
    ay.scaleExtra[0] = X - plate;
    ay.scaleExtra[1] = Y;
    ay.scaleExtra[2] = back;
    drawAxis(kWallBack, &ay, kAxisY, chart, 1);
    if (ay.farSideCopy) {
        sceneSetPickId(frameElementOf(kAxisY), 0);
        drawWallAxisCopy3d(chart, &ay, kAxisY, kWallSide, X + ax.length + plate, back, 1);
    }
    ax.scaleExtra[0] = X - plate;
    ax.scaleExtra[1] = Y;
    ax.scaleExtra[2] = Z - (az.length + plate);
    sceneSetLinkId(floor);
    drawAxis(kWallBack, &ax, kAxisX, chart, 1);
    sceneSetLinkId(0);
}
