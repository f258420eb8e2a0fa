#include "settings/AboutViewController.h"

AboutViewController::AboutViewController() = default;
AboutViewController::~AboutViewController() = default;
