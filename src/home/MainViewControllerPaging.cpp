#include "home/MainViewController.h"

// ---- Paging, swing and arrows (to be written).

void MainViewController::scrollViewDidScroll(kit::ScrollView *) {}
void MainViewController::scrollViewDidEndDecelerating(kit::ScrollView *) {}
void MainViewController::scrollViewDidEndDragging(kit::ScrollView *, bool) {}
void MainViewController::pageControlValueDidChange() {}
void MainViewController::onLeftArrowTap() {}
void MainViewController::onRightArrowTap() {}
void MainViewController::updateNavigatingArrows() {}
kit::Button *MainViewController::scrollToPinButton(kit::Button *pin) { return pin; }
kit::Button *MainViewController::scrollToCategoryWithId(int) { return nullptr; }
