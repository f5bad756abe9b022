#pragma once

#include <iosfwd>

// A document's type code (FILETYPE, PARENTFILETYPE). The store's columns, the exchange packets, the file
// identification and the command lines carry it as a number; it becomes a DocKind where it comes in
// (FromStored) and a number again only where it goes out (code()). A kind compares only with a
// kind; what a code stands for, and the code next to it, is asked of the table of kinds (DocKinds). A code
// no kind has, one the workstation stored, is kept as it came.
class DocKind
{
public:
    // No type: 0.
    constexpr DocKind() = default;
    // The one way from a number to a kind: where a code comes in, from a column of the store, a packet, the
    // file identification or a field the user typed it in, and in the table of kinds, which names them.
    static constexpr DocKind FromStored(int code) { return DocKind(code); }

    // The number the column, the packets and the SQL take.
    constexpr int code() const { return m_code; }

    friend constexpr bool operator==(DocKind, DocKind) = default;

private:
    constexpr explicit DocKind(int code)
        : m_code(code)
    {
    }

    int m_code = 0;
};

// The code, for the messages of the tests.
std::ostream& operator<<(std::ostream& out, DocKind kind);
