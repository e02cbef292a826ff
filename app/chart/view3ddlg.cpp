#include "app/chart/view3ddlg.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

// Until the 3D view dialog is built.
int view3dDialog(VyrWindow *) {
    vyrAlert(kAlertView3dNotAvailable, 0);
    return 0;
}
