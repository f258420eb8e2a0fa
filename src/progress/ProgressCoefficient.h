#pragma once

#include "progress/LearningUnitCoefficient.h"

#include <QDateTime>
#include <functional>
#include <optional>

// Weighs what the learner completed against all there is: a category's lessons (lesson i of the
// category, from 0, weighs 1 + 0.2 i), conversations (4 each, completed in proportion to the lines
// recorded) and vocabulary (1.5); the first-run tutorial; the daily and weekly lessons since they
// began. Class operations; main thread (the categories' answers go through the completion caches).
class ProgressCoefficient
{
public:
    ProgressCoefficient() = delete;

    // When the installation was created, from the server client; unset or empty, the periodic
    // lessons weigh nothing.
    using InstallationCreatedAtProvider = std::function<std::optional<QDateTime>()>;
    static void setInstallationCreatedAtProvider(InstallationCreatedAtProvider provider);

    // The category's units at a difficulty in a language, or in the current target language.
    static LearningUnitCoefficient getProgressCoefficientForCategory(int category, int language, int difficulty);
    static LearningUnitCoefficient getProgressCoefficientForCategory(int category, int difficulty);
    // The sum over difficulties 1, 2 and 3 in the current target language.
    static LearningUnitCoefficient getProgressCoefficientForCategory(int category);
    // Total 1; completed 1 once the first-run tutorial was completed.
    static LearningUnitCoefficient getProgressCoefficientForTutorialIntro();
    // Daily (0) or weekly (1) lessons: completed = the completion rows of the type in the current
    // language; total = the whole days from 1 January 2015 to the installation's creation plus 1
    // (daily), or the whole weeks from 3 January 2016 (weekly), both from local midnight. Nothing
    // for an installation made before the start, for no installation and for another type.
    static LearningUnitCoefficient getProgressCoefficientForLessonsWithType(int type);
};
