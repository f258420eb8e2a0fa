/*
 * Connects the exercise type codes to their screen classes and puts the resulting makers into
 * ControllerManager's registry. The switch in makerFor() picks the class, while kCodes decides
 * which codes are registered and cleared, so a new screen needs an entry in both.
 */
#include "exercises/ExerciseScreens.h"

#include "exercises/LessonC1ViewController.h"
#include "exercises/LessonDViewController.h"
#include "exercises/LessonFViewController.h"
#include "exercises/LessonL1ViewController.h"
#include "exercises/LessonL2ViewController.h"
#include "exercises/LessonPViewController.h"
#include "exercises/LessonQViewController.h"
#include "exercises/LessonRViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "exercises/LessonW1ViewController.h"

#include <memory>

namespace {

template <class Screen>
ControllerManager::ExerciseMaker makerOf()
{
    // The lambda captures nothing and builds a new screen on each call, so no state passes from
    // one exercise to the next. The type code is set before the item.
    return [](int code, const QVariantMap &item) {
        auto screen = std::make_shared<Screen>();
        screen->setQuizType(code);
        screen->setQuizItem(item);
        return std::static_pointer_cast<kit::ViewController>(screen);
    };
}

// Type codes: 0 P, 1 T1, 2 T2, 3 Q, 4 R, 5 L1, 6 F, 7 D, 9 W1, 10 C1, 11 L2.
constexpr int kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};

} // namespace

ControllerManager::ExerciseMaker ExerciseScreens::makerFor(int code)
{
    switch (code) {
    case 0:
        return makerOf<LessonPViewController>();
    case 1:
        return makerOf<LessonT1ViewController>();
    case 2:
        return makerOf<LessonT2ViewController>();
    case 3:
        return makerOf<LessonQViewController>();
    case 4:
        return makerOf<LessonRViewController>();
    case 5:
        return makerOf<LessonL1ViewController>();
    case 6:
        return makerOf<LessonFViewController>();
    case 7:
        return makerOf<LessonDViewController>();
    case 9:
        return makerOf<LessonW1ViewController>();
    case 10:
        return makerOf<LessonC1ViewController>();
    case 11:
        return makerOf<LessonL2ViewController>();
    default:
        // An empty maker tests false, which is how registerMakers() passes over a code that has no
        // screen.
        return {};
    }
}

void ExerciseScreens::registerMakers()
{
    for (int code : kCodes)
        if (ControllerManager::ExerciseMaker maker = makerFor(code))
            ControllerManager::registerExerciseMaker(code, std::move(maker));
}

void ExerciseScreens::unregisterMakers()
{
    // Registers a null maker for each listed code, whether or not registerMakers() ran before.
    for (int code : kCodes)
        ControllerManager::registerExerciseMaker(code, nullptr);
}
