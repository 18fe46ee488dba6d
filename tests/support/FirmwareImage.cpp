/*
 * Builds repeatable bytes: the pattern recurs every 256, with its first NUL at index 145.
 */
#include "FirmwareImage.h"

QByteArray firmwareImage(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    return bytes;
}
