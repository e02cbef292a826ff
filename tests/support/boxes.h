#pragma once
// The message boxes a test caused: recorded instead of shown, and answered
// for the person who is not there.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/hooks.h"

namespace testsupport {

struct Box {
    std::string title, text;
    std::vector<std::string> buttons;
    int defaultButton = 0;
};

// The message-box hook: records the box and answers it with boxAnswer() when
// that is 0 or more, else with boxAnswerBy() when one is set, else with the
// box's default button. Safe to reach from worker threads.
int recordBox(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
              int defaultButton);

// What recordBox saw, in order. Read them on the test's thread once the work
// that shows boxes is done.
std::vector<Box> &shownBoxes();
std::vector<std::string> &boxTexts();
int &boxAnswer();
std::function<int(const Box &)> &boxAnswerBy();
// Copies taken under the recorder's lock, for tests whose worker threads may
// still show boxes.
std::vector<Box> boxesSoFar();
std::vector<std::string> boxTextsSoFar();
// Forgets the boxes seen so far; the answers stay.
void clearBoxes();
// Each box as its title, the separator and its text.
std::vector<std::string> titledBoxTexts(const std::string &separator = "|");
// A box whose text holds `part`.
bool boxShown(const std::string &part);

// Records the boxes for as long as it lives, from a clean record and with
// default answers. What it recorded can still be read after its end.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;
};

}  // namespace testsupport
