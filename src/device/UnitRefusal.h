#pragma once

#include <stdexcept>
#include <string>

// The unit answered a command with an error: it refused it and changed
// nothing. Thrown like every failure of the link, as a pointer to a new
// object (see protocol/Errors.h), so that every catcher of
// std::runtime_error* still takes it; a write job tells it apart from a
// failure of the link, after which a write may or may not have been made.
class UnitRefusal : public std::runtime_error
{
public:
    explicit UnitRefusal(const std::string &reason)
        : std::runtime_error(reason)
    {
    }
};
