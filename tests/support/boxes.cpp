/*
 * Files every message box under g_lock in two lists filled together, whole boxes and their texts,
 * and picks an answer for the caller. The lists and both answer settings are function-local
 * statics handed out by reference; those four accessors take no lock, while the functions that
 * copy, search or clear the lists do. BoxRecorder ties this to a scope by installing and removing
 * recordBox.
 */
#include "tests/support/boxes.h"

#include <mutex>

#include "platform/pf_system.h"

namespace testsupport {

namespace {
std::mutex g_lock;
}

std::vector<Box> &shownBoxes() {
    static std::vector<Box> boxes;
    return boxes;
}

std::vector<std::string> &boxTexts() {
    static std::vector<std::string> texts;
    return texts;
}

int &boxAnswer() {
    static int answer = -1;
    return answer;
}

std::function<int(const Box &)> &boxAnswerBy() {
    static std::function<int(const Box &)> answer;
    return answer;
}

int recordBox(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
              int defaultButton) {
    std::lock_guard<std::mutex> lock(g_lock);
    Box box{title, text, buttons, defaultButton};
    shownBoxes().push_back(box);
    boxTexts().push_back(text);
    if (boxAnswer() >= 0) return boxAnswer();
    // Runs with g_lock held, and std::mutex is not recursive: an answer function must not call
    // boxShown, clearBoxes or others that lock.
    if (boxAnswerBy()) return boxAnswerBy()(box);
    return defaultButton;
}

std::vector<Box> boxesSoFar() {
    std::lock_guard<std::mutex> lock(g_lock);
    return shownBoxes();
}

std::vector<std::string> boxTextsSoFar() {
    std::lock_guard<std::mutex> lock(g_lock);
    return boxTexts();
}

void clearBoxes() {
    std::lock_guard<std::mutex> lock(g_lock);
    shownBoxes().clear();
    boxTexts().clear();
}

std::vector<std::string> titledBoxTexts(const std::string &separator) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<std::string> out;
    for (const Box &b : shownBoxes()) out.push_back(b.title + separator + b.text);
    return out;
}

bool boxShown(const std::string &part) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (const std::string &t : boxTexts())
        if (t.find(part) != std::string::npos) return true;
    return false;
}

namespace {
void defaultAnswers() {
    std::lock_guard<std::mutex> lock(g_lock);
    boxAnswer() = -1;
    boxAnswerBy() = nullptr;
}
}  // namespace

BoxRecorder::BoxRecorder() {
    clearBoxes();
    defaultAnswers();
    // Installed last, so the clearing above cannot wipe a box this recorder caught.
    pfSetMessageBoxHook(recordBox);
}

BoxRecorder::~BoxRecorder() {
    // Sets null, not an earlier hook, so two recorders must not overlap.
    pfSetMessageBoxHook(nullptr);
    defaultAnswers();
}

}  // namespace testsupport
