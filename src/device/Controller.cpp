/*
 * Builds a controller entry, empty-named with number 0 by default.
 */
#include "device/Controller.h"

#include <utility>

Controller::Controller() = default;

Controller::Controller(std::string name, unsigned char number)
    : name(std::move(name))
    , number(number)
{
}
