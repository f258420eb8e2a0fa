#include "shell/onboarding/WordBubbleLabel.h"
