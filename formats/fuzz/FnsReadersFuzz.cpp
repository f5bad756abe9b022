// Feeds arbitrary bytes to every format reader, the identification and the schema check: none may crash,
// hang or read out of bounds, whatever arrives in an exchange folder. Whatever a reader accepts is written
// back by the buyer-title writer, which must not fail on any value a reader can produce.
//
//   fns_readers_fuzz -max_total_time=600 corpus/   (seed corpus: the fixtures and samples)

#include "DocKinds.h"
#include "FnsLegacyInvoice.h"
#include "FnsSchema.h"
#include "FnsUkd501.h"
#include "FnsUpd501.h"
#include "UNIT_XML.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

const QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString buyerSchema()
{
    return QStringLiteral(QV_SHARED_DIR) + u"/testdata/fns/xsd/ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s;
}

// A record the reader took from the input, written back under the title's prefix by its writer to `name`:
// what the writer writes, its reader must take back.
template <typename Rec>
void rewrites(const QString& input, const QString& prefix, const QString& name,
    bool (*read)(const QString&, Rec&, QString&, QStringList*),
    bool (*save)(const QString&, const Rec&, QString&, QStringList*))
{
    QString error;
    Rec rec;
    if (!read(input, rec, error, nullptr))
        return;
    rec.ИдФайл = prefix + rec.ИдФайл;
    const QString output = workDir().path() + u'/' + name;
    if (save(output, rec, error, nullptr)) {
        Rec again;
        if (!read(output, again, error, nullptr))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = workDir().path() + u"/input.xml"_s;
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;

    TSCHFDOPPR seller;
    ON_SCHFDOPPR_Read(input, seller, error);
    TInvoiceInfo invoice;
    ON_SFAKT_Read(input, invoice, error);
    TKorInvoiceInfo correction;
    ON_KORSFAKT_Read(input, correction, error);
    rewrites(input, u"ON_KORSCHFDOPPR_"_s, u"ukd.xml"_s, KORSCHFDOPPR_Read, KORSCHFDOPPR_Save);
    TKORSCHFDOPPOK ukdBuyer;
    (void)KORSCHFDOPPOK_Read(input, ukdBuyer, error);
    rewrites(input, u"ON_SCHFDOPPOK_"_s, u"output.xml"_s, ON_SCHFDOPPOK_Read, ON_SCHFDOPPOK_Save);

    Get_PrimeDocType(input, DocKinds::InformalFile);
    QString xsd;
    FindXSD(input, xsd);
    Check_XML(input, buyerSchema(), error);
    return 0;
}
