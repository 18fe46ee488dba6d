#pragma once

// Nesting level of a field: 0 sits directly in a data block, 1 inside a
// level-0 field, 2 inside a level-1 field and can hold nothing further.
enum FieldLevel
{
    LEVEL_0 = 0,
    LEVEL_1 = 1,
    LEVEL_2 = 2
};
