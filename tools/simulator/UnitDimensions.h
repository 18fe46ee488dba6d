#pragma once

// How many of each thing the simulated unit holds, and what its firmware
// takes: the one place of these numbers in the simulator, which keeps its
// own model of the unit instead of borrowing the editor's.
struct UnitDimensions
{
    static constexpr int banks = 100;
    static constexpr int presetsPerBank = 10;
    static constexpr int midiDevices = 10;
    static constexpr int controllersPerDevice = 20;
    static constexpr int loops = 6;
    static constexpr int switches = 6;
    static constexpr int switchOutputs = 6;
    static constexpr int controlChangesPerPreset = 20;

    // Bytes of one firmware chunk (only the last one of an image is shorter),
    // and the chunks of the largest image.
    static constexpr int firmwareChunkSize = 512;
    static constexpr int firmwareMaximumChunks = 1920;
};
