#include "settings/CategoriesResourcesViewController.h"

CategoriesResourcesViewController::CategoriesResourcesViewController() = default;
CategoriesResourcesViewController::~CategoriesResourcesViewController() = default;
