#pragma once

#include <QString>

#include <span>

// The Russian of every message libxml2 2.9.14 can give while it parses a file, loads a schema with its
// includes and imports, and validates a document against it.

namespace FnsXml {

struct MessageForm
{
    // libxml2's own format of the message as it is put together, its arguments written as printf
    // placeholders (%s, %d, %c, %X, %.50s), so each line is checked against the library's text by eye.
    const char16_t* english;
    // The Russian, with %1, %2 … standing for the arguments in the order the English has them ("%%" is a
    // percent sign).
    const char16_t* russian;
    // The arguments name parts of a schema in the library's words ("complex type definition 'T'", "base"),
    // which are put into Russian too.
    bool namesParts = false;
};

std::span<const MessageForm> MessageForms();

} // namespace FnsXml
