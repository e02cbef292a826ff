/*
 * Runs one step per posted call and posts the next after the step returns; without an open form
 * the chain stops.
 */
#include "tests/support/form_script.h"

#include "layer/core/vyrform.h"
#include "platform/pf_form.h"

namespace testsupport {

namespace {
void runStep(void *argument) {
    auto *script = static_cast<FormScript *>(argument);
    VyrForm *form = vyrFormStackAt(0);
    if (!form || script->next >= script->steps.size()) return;
    script->steps[script->next++](form);
    // Posted after the last step too, so the script must outlive that call.
    pfTestPostCall(runStep, script);
}
}  // namespace

void FormScript::start() { pfTestPostCall(runStep, this); }

}  // namespace testsupport
