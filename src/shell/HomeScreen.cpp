#include "shell/HomeScreen.h"

namespace {
HomeScreen::Maker &maker()
{
    static HomeScreen::Maker function;
    return function;
}
} // namespace

void HomeScreen::setMaker(Maker function) { maker() = std::move(function); }

std::shared_ptr<HomeScreen> HomeScreen::make() { return maker() ? maker()() : nullptr; }
