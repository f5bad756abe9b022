#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

// Damage to a database file of the kind only a read of its pages finds: bytes copied over a running client's
// file. The header page stays whole, so the file still opens.
namespace DatabasePages {

// The page size the header gives; 0 for a file that has none.
inline int PageSize(QFile& file)
{
    if (!file.seek(0))
        return 0;
    const QByteArray header = file.read(18);
    return header.size() < 18 ? 0 : quint8(header[16]) | (quint8(header[17]) << 8);
}

// Noise over `length` bytes from `offset` (whole pages), the same for every run. Noise sets the flag that
// marks a page encrypted on about every other page; here every page carries it, as the first one the engine
// read did in the trial this stands for ("Missing crypt plugin, but page appears encrypted").
inline bool WriteNoise(QFile& file, qint64 offset, int length, int pageSize)
{
    QRandomGenerator noise(52);
    QByteArray bytes(length, Qt::Uninitialized);
    noise.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    for (int page = 0; page + 1 < bytes.size(); page += pageSize)
        bytes[page + 1] = char(quint8(bytes[page + 1]) | 0x80);
    return file.seek(offset) && file.write(bytes) == bytes.size() && file.flush();
}

// Every data page of one table (the engine's relation ID) overwritten with such noise; the number of pages
// overwritten, -1 when the file could not be read or written.
inline int OverwriteDataPages(const QString& path, int relationId)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return -1;
    const int pageSize = PageSize(file);
    if (pageSize < 1024)
        return -1;
    int overwritten = 0;
    for (qint64 page = 1; page < file.size() / pageSize; ++page) {
        if (!file.seek(page * pageSize))
            return -1;
        const QByteArray head = file.read(22);
        // A data page is of type 5; its table follows the page header and the page's sequence number.
        if (head.size() == 22 && quint8(head[0]) == 5 && (quint8(head[20]) | (quint8(head[21]) << 8)) == relationId) {
            if (!WriteNoise(file, page * pageSize, pageSize, pageSize))
                return -1;
            ++overwritten;
        }
    }
    return overwritten;
}

} // namespace DatabasePages
