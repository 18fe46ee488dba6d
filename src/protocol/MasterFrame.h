#pragma once

#include "protocol/Frame.h"

#include <string>

// A command frame. Each one takes the next frame ID when it is created,
// whether or not it is ever sent.
class MasterFrame : public Frame
{
public:
    MasterFrame();
    ~MasterFrame() override = default;

    // A command is never parsed from received text.
    void setData(std::string frameText) override;

    void setCommandDescriptor(std::string descriptor);
    void addField(Field field);
    void addField(char descriptor, std::string value);
    void addField(char descriptor, int value);
    bool contains(char descriptor) const;
};
