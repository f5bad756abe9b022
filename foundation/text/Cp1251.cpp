/*
 * Converts between bytes and UTF-16 text through one 128-entry table: decode indexes it directly,
 * while encode and canEncode look characters up in an inverse built from it, so an edit to kHigh
 * changes both directions. Codes below 0x80 bypass the table and stay the same number. upper and
 * lower work on text alone and touch only ASCII and U+0400..U+04FF, one character for one, so the
 * length never changes.
 */
#include "Cp1251.h"

#include <array>

namespace Cp1251 {

namespace {
// Unicode code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402,
    0x0403,
    0x201A,
    0x0453,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x20AC,
    0x2030,
    0x0409,
    0x2039,
    0x040A,
    0x040C,
    0x040B,
    0x040F,
    0x0452,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0xFFFD,
    0x2122,
    0x0459,
    0x203A,
    0x045A,
    0x045C,
    0x045B,
    0x045F,
    0x00A0,
    0x040E,
    0x045E,
    0x0408,
    0x00A4,
    0x0490,
    0x00A6,
    0x00A7,
    0x0401,
    0x00A9,
    0x0404,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x0407,
    0x00B0,
    0x00B1,
    0x0406,
    0x0456,
    0x0491,
    0x00B5,
    0x00B6,
    0x00B7,
    0x0451,
    0x2116,
    0x0454,
    0x00BB,
    0x0458,
    0x0405,
    0x0455,
    0x0457,
    0x0410,
    0x0411,
    0x0412,
    0x0413,
    0x0414,
    0x0415,
    0x0416,
    0x0417,
    0x0418,
    0x0419,
    0x041A,
    0x041B,
    0x041C,
    0x041D,
    0x041E,
    0x041F,
    0x0420,
    0x0421,
    0x0422,
    0x0423,
    0x0424,
    0x0425,
    0x0426,
    0x0427,
    0x0428,
    0x0429,
    0x042A,
    0x042B,
    0x042C,
    0x042D,
    0x042E,
    0x042F,
    0x0430,
    0x0431,
    0x0432,
    0x0433,
    0x0434,
    0x0435,
    0x0436,
    0x0437,
    0x0438,
    0x0439,
    0x043A,
    0x043B,
    0x043C,
    0x043D,
    0x043E,
    0x043F,
    0x0440,
    0x0441,
    0x0442,
    0x0443,
    0x0444,
    0x0445,
    0x0446,
    0x0447,
    0x0448,
    0x0449,
    0x044A,
    0x044B,
    0x044C,
    0x044D,
    0x044E,
    0x044F,
};

// Inverse of kHigh: a direct lookup below U+0500 and a scan above it, where U+20AC, found at index
// 8, gives 0x88.
struct ReverseTable
{
    // 0 marks a code point without a byte. It cannot clash with a real entry, because stored bytes
    // start at 0x80 and ASCII is answered before the lookup. U+0401, at index 40, is stored as
    // 0xA8.
    std::array<unsigned char, 0x500> cyrillicAndLatin1 {}; // U+0000..U+04FF
    ReverseTable()
    {
        for (int i = 0; i < 128; ++i) {
            const char16_t c = kHigh[i];
            if (c < cyrillicAndLatin1.size())
                cyrillicAndLatin1[c] = static_cast<unsigned char>(0x80 + i);
        }
    }
    int byteFor(char16_t c) const
    {
        if (c < 0x80)
            return c;
        if (c < cyrillicAndLatin1.size())
            return cyrillicAndLatin1[c] ? cyrillicAndLatin1[c] : -1;
        for (int i = 0; i < 128; ++i) {
            // The placeholder for 0x98 is passed over, so U+FFFD counts as unencodable: decoding
            // 0x98 and encoding the result gives '?'.
            if (kHigh[i] == c && c != 0xFFFD)
                return 0x80 + i;
        }
        return -1;
    }
};

const ReverseTable& reverse()
{
    // Built on the first call and shared afterwards; C++ guarantees that concurrent first calls
    // build it once.
    static const ReverseTable table;
    return table;
}
} // namespace

QString decode(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char ch : bytes) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would be negative and
        // take the ASCII branch.
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return text;
}

QByteArray encode(const QString& text, bool* lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool ok = true;
    const ReverseTable& table = reverse();
    // Goes by UTF-16 unit, so a character held as a surrogate pair becomes two '?'.
    for (const QChar ch : text) {
        const int b = table.byteFor(ch.unicode());
        if (b < 0) {
            ok = false;
            bytes.append('?');
        } else {
            bytes.append(static_cast<char>(b));
        }
    }
    if (lossless)
        *lossless = ok;
    return bytes;
}

bool canEncode(const QString& text)
{
    const ReverseTable& table = reverse();
    for (const QChar ch : text) {
        if (table.byteFor(ch.unicode()) < 0)
            return false;
    }
    return true;
}

QString upper(const QString& text)
{
    // Every letter of the code page has its case partner in the code page, so Unicode case rules
    // give the same result on encodable text; other characters are left alone.
    QString result = text;
    for (QChar& ch : result) {
        // The range leaves out U+00B5, whose Unicode capital U+039C has no byte in the table.
        if (ch.unicode() < 0x80 || (ch.unicode() >= 0x0400 && ch.unicode() < 0x0500))
            ch = ch.toUpper();
    }
    return result;
}

QString lower(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch.unicode() < 0x80 || (ch.unicode() >= 0x0400 && ch.unicode() < 0x0500))
            ch = ch.toLower();
    }
    return result;
}

} // namespace Cp1251
