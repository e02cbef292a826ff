#pragma once
// The installer's pages under test: the real INSTALL.LIB, a desk, message
// boxes answered by what their text holds, and steps run from the loop.
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "installer/pages.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

namespace pagetest {

// The shared recorder's boxes, answered by the first text part that matches.
struct Boxes {
    std::mutex lock;
    std::vector<std::pair<std::string, int>> answers;

    static Boxes &get() {
        static Boxes b;
        return b;
    }
    static int answerByText(const testsupport::Box &box) {
        Boxes &b = get();
        std::lock_guard<std::mutex> g(b.lock);
        for (const auto &[part, answer] : b.answers)
            if (box.text.find(part) != std::string::npos) return answer;
        return box.defaultButton;
    }
    std::vector<std::string> seen() { return testsupport::boxTextsSoFar(); }
    bool saw(const std::string &part) {
        for (const std::string &t : seen())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    void reset() {
        testsupport::clearBoxes();
        std::lock_guard<std::mutex> g(lock);
        answers.clear();
    }
    void answer(const std::string &part, int button) {
        std::lock_guard<std::mutex> g(lock);
        answers.emplace_back(part, button);
    }
};

inline int32_t deskEvent(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// Steps queued behind what the loop has pending; each may queue the next.
inline std::vector<std::function<void()>> &steps() {
    static std::vector<std::function<void()>> s;
    return s;
}
inline void runStep(void *index) {
    const size_t i = reinterpret_cast<size_t>(index);
    if (i < steps().size()) steps()[i]();
}
inline void queueStep(size_t i) { pfTestPostCall(runStep, reinterpret_cast<void *>(i)); }

// The program as its start-up leaves it, started in `source`.
class Session {
public:
    bool start(const std::string &source) {
        boxes_ = std::make_unique<testsupport::BoxRecorder>();
        testsupport::boxAnswerBy() = Boxes::answerByText;
        if (!vyrAppInit("INSTALL")) return false;
        inited_ = true;
        if (!vyrDirSet(source.c_str())) return false;
        if (!vyrRsrcOpen((testpaths::binDir() + "/INSTALL.LIB").c_str())) return false;
        lib_ = true;
        desk_ = vyrWinCreate(nullptr, 0, 0, 0, "", deskEvent);
        if (!desk_) return false;
        vyrWinOpen(desk_, nullptr);
        return true;
    }
    ~Session() {
        installerWaitForWorkers();
        installerDropHelpCopy();
        if (desk_) vyrWinDelete(desk_);
        if (lib_) vyrRsrcClose();
        if (inited_) vyrAppExit();
        boxes_.reset();
        steps().clear();
    }

private:
    std::unique_ptr<testsupport::BoxRecorder> boxes_;
    bool inited_ = false, lib_ = false;
    VyrWindow *desk_ = nullptr;
};

inline std::string text(VyrForm *form, int16_t n) {
    char buffer[1024];
    vyrObjGetText(form, n, buffer, sizeof buffer);
    return buffer;
}

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char *name, const std::string &value) : name_(name) {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char *name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace pagetest
