// edo-inspect FILE...: for each FNS document file, one tab-separated line with its type code, participant
// IDs, date, GUID and the result of its schema check (see EdoIdentify.h). Exit code 0 when every file
// could be read, 1 when one could not, 2 without arguments.

#include "EdoIdentify.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.isEmpty()) {
        std::fputs("usage: edo-inspect FILE...\n", stderr);
        return 2;
    }
    int rc = 0;
    for (const QString& file : files) {
        bool readable = true;
        const QByteArray line = EdoInspect::Line(file, &readable).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        if (!readable)
            rc = 1;
    }
    return rc;
}
