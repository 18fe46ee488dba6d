#pragma once

#include <memory>
#include <stdexcept>

// Failure conventions of the whole program.
//
// Link and device failures ("Receiving timeout", "Sending timeout",
// "Incorrect Checksum", the device's own error text) are thrown as pointers
// to newly allocated objects:
//
//     throw new std::runtime_error("Receiving timeout");
//
// The object belongs to whoever catches it. Every catch site takes ownership
// at once, so the object is deleted on every path out of the handler,
// rethrows of other exceptions included:
//
//     catch (std::runtime_error *e) {
//         std::unique_ptr<std::runtime_error> owned(e); // or keltra::takeOwnership(e)
//         report(owned->what());
//     }
//
// A handler that passes the failure on throws a new pointer (or rethrows with
// `throw owned.release();`), never the pointer it already owns.
//
// Other failures are thrown by value: misuse while building fields is
// std::invalid_argument, malformed numbers are boost::bad_lexical_cast, and
// a reply that lacks a required field is std::out_of_range.
namespace keltra {

inline std::unique_ptr<std::runtime_error> takeOwnership(std::runtime_error *error)
{
    return std::unique_ptr<std::runtime_error>(error);
}

} // namespace keltra
