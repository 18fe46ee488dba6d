#pragma once

// The files the window's file dialogs choose. A backup and a setup file are one kind of file
// on disk (the same format and ending); they are told apart only by the dialog's words.
enum class FileKind
{
    SetupFile,
    Backup,
    Bank,
    MidiDevice,
    Setlist,
    Traffic,
    Firmware,
};
