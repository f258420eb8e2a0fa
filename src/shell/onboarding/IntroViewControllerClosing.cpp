#include "shell/onboarding/IntroViewController.h"

// The closing pages (5 to 9): the category tables, the notification page and the last page.

void IntroViewController::buildCategoryPages() {}
void IntroViewController::buildNotificationPage() {}
void IntroViewController::buildLastPage() {}
void IntroViewController::holdCategoriesControls(double) {}
void IntroViewController::notificationPageSettled() {}
void IntroViewController::lastPageSettled() {}
void IntroViewController::startTutorialIntro(kit::Button *) {}

CategoriesTableView *IntroViewController::tableViewCategories(int index) const
{
    switch (index) {
    case 0:
        return tableViewCategoriesFirst_;
    case 1:
        return tableViewCategoriesSecond_;
    case 2:
        return tableViewCategoriesThird_;
    default:
        return nullptr;
    }
}
