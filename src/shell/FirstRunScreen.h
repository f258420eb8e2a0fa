#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

#include <functional>

// What the shell and the screens below the onboarding ask of the first-run screen
// (`StartChooseLangViewController`, one layer up): a new one at a first start and after every
// sign-out. The onboarding registers the maker at start; without one there is no first-run screen.
// Main thread only.
class FirstRunScreen
{
public:
    using Maker = std::function<kit::ViewController::Ptr()>;

    FirstRunScreen() = delete;

    static void setMaker(Maker maker);
    // A new first-run screen, or null without a maker.
    static kit::ViewController::Ptr make();

    // After a sign-out: the tutorial marked not completed, a new first-run screen presented over
    // `screen` and, once shown, made the window's root, so the learner starts again.
    static void restartOver(kit::ViewController *screen);
    // The sign-out of the screens that offer one: the log-out (its questions and alerts over
    // `askFrom`, or `screen`), then, when it went through and `screen` is still there, restartOver.
    static void signOutFrom(kit::ViewController *screen, kit::ViewController *askFrom = nullptr);
};
