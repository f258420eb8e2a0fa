#include "shell/onboarding/IntroCards.h"
