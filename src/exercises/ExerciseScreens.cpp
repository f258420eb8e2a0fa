#include "exercises/ExerciseScreens.h"

#include "exercises/LessonT1ViewController.h"
#include "shell/ControllerManager.h"

#include <memory>

namespace {

template <class Screen>
ControllerManager::ExerciseMaker makerOf()
{
    return [](int code, const QVariantMap &item) {
        auto screen = std::make_shared<Screen>();
        screen->setQuizType(code);
        screen->setQuizItem(item);
        return std::static_pointer_cast<kit::ViewController>(screen);
    };
}

constexpr int kCodes[] = {1};

} // namespace

void ExerciseScreens::registerMakers()
{
    ControllerManager::registerExerciseMaker(1, makerOf<LessonT1ViewController>());
}

void ExerciseScreens::unregisterMakers()
{
    for (int code : kCodes)
        ControllerManager::registerExerciseMaker(code, nullptr);
}
