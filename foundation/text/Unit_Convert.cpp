#include "Unit_Convert.h"

#include "Cp1251.h"

#include <QFile>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The decoder's alphabet: Qt's decoder treats padding in the middle otherwise (this one stops at it), so only
// the encoder is Qt's.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPad = 64;
constexpr int kSkip = -1;

constexpr std::array<int, 256> makeValues()
{
    std::array<int, 256> values {};
    for (int& v : values)
        v = kSkip;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    values['='] = kPad;
    return values;
}
constexpr std::array<int, 256> kValues = makeValues();

} // namespace

QByteArray EncodeBase64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

QString EncodeBase64(const QString& text)
{
    return QString::fromLatin1(EncodeBase64(Cp1251::encode(text)));
}

QByteArray DecodeBase64(const QByteArray& base64)
{
    QByteArray out;
    out.reserve(base64.size() / 4 * 3);
    int group[4];
    int count = 0;
    for (const char ch : base64) {
        const int v = kValues[static_cast<unsigned char>(ch)];
        if (v == kSkip)
            continue;
        group[count++] = v;
        if (count < 4)
            continue;
        count = 0;
        // Padding in the first two places leaves no whole byte: the text ends there.
        if (group[0] == kPad || group[1] == kPad)
            break;
        out.append(char((group[0] << 2) | (group[1] >> 4)));
        if (group[2] == kPad)
            break;
        out.append(char(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
        if (group[3] == kPad)
            break;
        out.append(char(((group[2] & 0x03) << 6) | group[3]));
    }
    return out;
}

QString DecodeBase64(const QString& base64)
{
    return Cp1251::decode(DecodeBase64(base64.toLatin1()));
}

bool BinFileToBase64Text(const QString& file, QString& base64, QString& error)
{
    base64.clear();
    error.clear();
    if (!QFileInfo(file).isFile()) {
        error = u"Ошибка при конвертировании в BASE64. Не найден файл: ["_s + file + u"]"_s;
        return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    // Pieces of a multiple of three bytes, so that padding can only come at the very end.
    constexpr qint64 kPiece = 510 * 1024;
    QByteArray out;
    out.reserve((in.size() + 2) / 3 * 4);
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        qint64 got = 0;
        // A short read before the end would put padding into the middle: fill each piece completely.
        while (got < kPiece) {
            const qint64 n = in.read(piece.data() + got, kPiece - got);
            if (n < 0) {
                error = in.errorString();
                return false;
            }
            if (n == 0)
                break;
            got += n;
        }
        out += QByteArray::fromRawData(piece.constData(), got).toBase64();
        if (got < kPiece)
            break;
    }
    base64 = QString::fromLatin1(out);
    return true;
}
