#include "shell/onboarding/CategoriesTableView.h"

QList<int> CategoriesTableView::selectedCategoryNumbers() const { return {}; }
