#pragma once

#include "store/Util.h"

// The services Util::setLearnedWordsServices stored (a copy), for the learned-words code.
Util::LearnedWordsServices learnedWordsServices();
