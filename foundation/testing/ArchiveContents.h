#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <map>

// The entries of a zip archive with their contents (empty when it cannot be opened). Header only: a test
// binary that uses it links libzip.
inline std::map<QString, QByteArray> ReadArchive(const QString& path)
{
    std::map<QString, QByteArray> out;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[QString::fromUtf8(st.name)] = data;
    }
    zip_discard(z);
    return out;
}

// The entry names of an archive read by ReadArchive, in order.
inline QStringList ArchiveNames(const std::map<QString, QByteArray>& archive)
{
    QStringList names;
    for (const auto& [name, data] : archive)
        names << name;
    return names;
}
