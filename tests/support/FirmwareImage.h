#pragma once

#include <QByteArray>

// `size` bytes as a firmware image holds them: binary, NUL bytes among
// others, so that no check takes it for a text.
QByteArray firmwareImage(int size);
