#include "lesson/LevelUpViewController.h"
