// edo-inspect FILE...: for each FNS document file, one tab-separated line with its type code, participant
// IDs, date, GUID and the result of its schema check (see EdoIdentify.h). Exit code 0 when every file
// could be read and passed its schema check, 1 when one did not, 2 without arguments.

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
        bool passed = false;
        const QByteArray line = EdoInspect::Line(file, &passed).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        if (!passed)
            rc = 1;
    }
    return rc;
}
