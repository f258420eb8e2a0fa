#pragma once

#include "kit/foundation/Device.h"

#include <gtest/gtest.h>
#include <string>

// The row names of a suite run on each device: "phone", "phone4" and "pad", the device's own names,
// which its pictures carry too.
inline std::string deviceName(const ::testing::TestParamInfo<kit::Device::Class> &row) { return kit::Device::name(row.param).toStdString(); }

// A test run on each device: the device is the current one while the test runs, and the one before
// comes back afterwards.
class OnEachDevice : public ::testing::TestWithParam<kit::Device::Class>
{
protected:
    void SetUp() override
    {
        saved_ = kit::Device::current();
        kit::Device::setCurrent(GetParam());
    }
    void TearDown() override { kit::Device::setCurrent(saved_); }

private:
    kit::Device::Class saved_ = kit::Device::Class::Phone;
};
