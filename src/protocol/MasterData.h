#pragma once

#include "protocol/Data.h"

#include <string>

// Data block of a command: the command descriptor (such as "RDI"), then fields.
class MasterData : public Data
{
public:
    ~MasterData() override = default;

    void setDescriptor(std::string descriptor);
    std::string getDescriptor() const;
    std::string toString() const override;

    std::string descriptor;
};
