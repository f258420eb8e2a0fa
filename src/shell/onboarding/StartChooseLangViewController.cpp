#include "shell/onboarding/StartChooseLangViewController.h"

StartChooseLangViewController::StartChooseLangViewController() = default;
StartChooseLangViewController::~StartChooseLangViewController() = default;

void StartChooseLangViewController::onChangeScreen() {}
