/*
 * Makes blank units whose values come from the members' own initializers.
 */
#include "home/records/LearningUnit.h"

LearningUnit LearningUnit::unit() { return LearningUnit(); }
