#include "settings/NuanceEULAViewController.h"

NuanceEULAViewController::NuanceEULAViewController() = default;
NuanceEULAViewController::~NuanceEULAViewController() = default;
