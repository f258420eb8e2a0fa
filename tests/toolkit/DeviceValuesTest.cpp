/*
 * Checks the helpers that report the device class and those that choose between values by it, on a
 * phone, a phone4 and a pad. The fixture makes the row's class current before the test body runs,
 * and the helpers are then called without naming a device. The test bodies compare the answers
 * with the row, so a new device class needs a new row with its expected values.
 */
#include "kit/foundation/Device.h"
#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <gtest/gtest.h>

namespace {

struct DeviceRow
{
    const char *name;
    kit::Device::Class deviceClass;
    bool isPad;
    bool isPhone4;
    // What each chooser gives on this device.
    double threeValues;     // getValueByDeviceForPad(30, 20, 10)
    // With two values there is no separate one for phone4, so it gets 20 here though the
    // three-value form gives it 10.
    double twoValues;       // getValueByDeviceForPad(30, 20)
    // Only the phone value is passed in; the pad gets twice as much, 20 for 10.
    double forPhone;        // getValueByDeviceForPhone(10)
    const char *threeNames; // getObjectByDeviceForPad("pad", "phone5", "phone4")
    QPointF point;
    QSizeF size;
    QRectF frame;
};

class DeviceValues : public ::testing::TestWithParam<DeviceRow>
{
protected:
    // The current class is state outside the fixture, so it is set anew for each test and not left
    // to whichever test ran before.
    void SetUp() override { kit::Device::setCurrent(GetParam().deviceClass); }
};

TEST_P(DeviceValues, FactsFollowTheDeviceClass)
{
    const DeviceRow &row = GetParam();
    EXPECT_EQ(IOUtilitiesGlobals::isPad(), row.isPad);
    // A phone4 counts as a phone too: isPhone4 narrows isPhone and does not exclude it.
    EXPECT_EQ(IOUtilitiesGlobals::isPhone(), !row.isPad);
    EXPECT_EQ(IOUtilitiesGlobals::isPhone4(), row.isPhone4);
    EXPECT_TRUE(IOUtilitiesGlobals::isRetina());
}

TEST_P(DeviceValues, ChoosersPickTheValueOfTheDeviceClass)
{
    const DeviceRow &row = GetParam();
    // The arguments run pad, phone, phone4. Each has its own value, so a swapped pair would show.
    EXPECT_EQ(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20, 10), row.threeValues);
    EXPECT_EQ(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20), row.twoValues);
    EXPECT_EQ(IOUtilitiesGlobals::getValueByDeviceForPhone(10), row.forPhone);
    EXPECT_EQ(IOUtilitiesGlobals::getObjectByDeviceForPad(QStringLiteral("pad"), QStringLiteral("phone5"),
                                                          QStringLiteral("phone4")),
              QString::fromLatin1(row.threeNames));
    // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(IOUtilitiesGlobals::getObjectByDeviceForPad("pad", "phone5", "phone4"), row.threeNames);
    EXPECT_EQ(CGGeometryIOUtilities::getPointByDeviceForPad(QPointF(3, 3), QPointF(2, 2), QPointF(1, 1)), row.point);
    EXPECT_EQ(CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(3, 3), QSizeF(2, 2), QSizeF(1, 1)), row.size);
    EXPECT_EQ(CGGeometryIOUtilities::getFrameByDeviceForPad(QRectF(3, 3, 3, 3), QRectF(2, 2, 2, 2), QRectF(1, 1, 1, 1)),
              row.frame);
    // The two-value forms give both phone classes the phone value.
    const bool pad = row.isPad;
    EXPECT_EQ(CGGeometryIOUtilities::getPointByDeviceForPad(QPointF(3, 3), QPointF(2, 2)), pad ? QPointF(3, 3) : QPointF(2, 2));
    EXPECT_EQ(CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(3, 3), QSizeF(2, 2)), pad ? QSizeF(3, 3) : QSizeF(2, 2));
    EXPECT_EQ(CGGeometryIOUtilities::getFrameByDeviceForPad(QRectF(3, 3, 3, 3), QRectF(2, 2, 2, 2)),
              pad ? QRectF(3, 3, 3, 3) : QRectF(2, 2, 2, 2));
}

TEST_P(DeviceValues, AnEmptyObjectForTheRunningDeviceComesBackEmpty)
{
    const DeviceRow &row = GetParam();
    const int marker = 1;
    // Only the running device's own object is null; the other two point to the marker. A helper
    // that fell back to another object when its choice is empty would return the marker and fail.
    const int *padObject = row.isPad ? nullptr : &marker;
    const int *phone5Object = (!row.isPad && !row.isPhone4) ? nullptr : &marker;
    const int *phone4Object = row.isPhone4 ? nullptr : &marker;
    EXPECT_EQ(IOUtilitiesGlobals::getObjectByDeviceForPad(padObject, phone5Object, phone4Object), nullptr);
    // The same for strings in the two-value form. isNull() is stricter than isEmpty(): the null
    // QString itself has to come back.
    EXPECT_TRUE(IOUtilitiesGlobals::getObjectByDeviceForPad(row.isPad ? QString() : QStringLiteral("pad"),
                                                            row.isPad ? QStringLiteral("phone") : QString())
                    .isNull());
}

// The phone4 row is the one that separates the two forms: 10 from three values, 20 from two.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceValues,
    ::testing::Values(
        DeviceRow{"phone", kit::Device::Class::Phone, false, false, 20, 20, 10, "phone5", QPointF(2, 2), QSizeF(2, 2),
                  QRectF(2, 2, 2, 2)},
        DeviceRow{"phone4", kit::Device::Class::Phone4, false, true, 10, 20, 10, "phone4", QPointF(1, 1), QSizeF(1, 1),
                  QRectF(1, 1, 1, 1)},
        DeviceRow{"pad", kit::Device::Class::Pad, true, false, 30, 30, 20, "pad", QPointF(3, 3), QSizeF(3, 3),
                  QRectF(3, 3, 3, 3)}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
