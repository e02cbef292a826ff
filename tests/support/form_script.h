#pragma once
// A person's steps in a modal form: each step runs inside the form's loop on
// the form on top, once what the step before it caused has been delivered.
//
//   testsupport::FormScript script{{[](VyrForm *f) { ... }, ...}};
//   script.start();
//   int r = fileDialog(...);          // runs the steps
//   EXPECT_TRUE(script.done());
#include <functional>
#include <vector>

struct VyrForm;

namespace testsupport {

struct FormScript {
    std::vector<std::function<void(VyrForm *)>> steps;
    size_t next = 0;

    // Posts the first step; call it just before the form's loop starts.
    void start();
    bool done() const { return next == steps.size(); }
};

}  // namespace testsupport
