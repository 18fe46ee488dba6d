#pragma once

#include <string>

// What the unit reports about itself; only the firmware version is interpreted.
class DeviceInfo
{
public:
    DeviceInfo();
    DeviceInfo(std::string text1, std::string text2, int firmwareVersionMajor,
               int firmwareVersionMinor, int value1, int value2);
    virtual ~DeviceInfo();

    std::string text1;
    std::string text2;
    int firmwareVersionMajor = 0;
    int firmwareVersionMinor = 0;
    int value1 = 0;
    int value2 = 0;
};
