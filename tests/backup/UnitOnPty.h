#pragma once

#include "SimulatorProcess.h"
#include "device/KELTRA.h"
#include "protocol/Connection.h"

#include <memory>

// A simulated unit and a proxy on its port, as the controller would hold it.
struct UnitOnPty
{
    explicit UnitOnPty(QStringList simulatorArgs = {}, unsigned int timeoutMs = 2000)
        : sim(std::move(simulatorArgs))
        , timeoutMs(timeoutMs)
    {
    }

    bool start()
    {
        if (!sim.start())
            return false;
        proxy = std::make_unique<KELTRA>(std::make_shared<Connection>(sim.portPath(), timeoutMs));
        return true;
    }

    SimulatorProcess sim;
    unsigned int timeoutMs;
    std::unique_ptr<KELTRA> proxy;
};
