/*
 * Fills a DeviceInfo either from the member defaults, empty texts and zeros, or from six given
 * values, moving its string parameters into the members.
 */
#include "device/DeviceInfo.h"

#include <utility>

DeviceInfo::DeviceInfo() = default;

DeviceInfo::DeviceInfo(std::string text1, std::string text2, int firmwareVersionMajor,
                       int firmwareVersionMinor, int value1, int value2)
    : text1(std::move(text1))
    , text2(std::move(text2))
    , firmwareVersionMajor(firmwareVersionMajor)
    , firmwareVersionMinor(firmwareVersionMinor)
    , value1(value1)
    , value2(value2)
{
}

DeviceInfo::~DeviceInfo() = default;
