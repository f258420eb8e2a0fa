#include "vocabulary/LearningUnitReviewViewController.h"

LearningUnitReviewViewController::LearningUnitReviewViewController() : PlaceholderViewController(QStringLiteral("UNIT_REVIEW")) {}
