#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file's bytes as a test reads them back; empty when there is no file to read.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
