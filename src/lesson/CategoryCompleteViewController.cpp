#include "lesson/CategoryCompleteViewController.h"
