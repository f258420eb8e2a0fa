// Headers nearly every test includes, compiled once for all test executables.
#pragma once
#ifdef __cplusplus
#include "../../cmake/pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#endif
