// Checking a detached GOST signature: CheckSignature (decoding, the content streamed through the message's
// digest in the viewer's blocks of 64 KiB, the certificate details, the verification) against the
// GOST R 34.11-2012 (256) digest of the same file read in the same blocks (Get_HashFile), which any check
// has to compute. Best of several runs each, taken in turns.
//
//   bench-cms [runs=3]

#include "BenchRun.h"
#include "GostEngine.h"
#include "StandinSigner.h"
#include "Unit_FS.h"
#include "Unit_Signature_Check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Writes a 1 MiB and a 100 MiB document with a signature for each, then times the full check and
// the bare digest on them and prints one ratio per size. The engine is loaded before the signer is
// made, and the files are complete before a clock starts. Both timed calls take this block size,
// so neither gains from larger reads.
constexpr qint64 kBlock = 65536;

// The fixed seed gives the same bytes on every run. The fill counts 32-bit words (1 MiB is 262144
// of them), so size must be a multiple of 4 or the last bytes stay uninitialized.
QByteArray contentOf(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int run(int argc, char** argv)
{
    // Text that is not a number converts to 0, which the lower bound raises to one run.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QString error;
    if (!GostEngine::Load(error))
        Bench::Fail(error);
    const std::unique_ptr<StandinSigner> signer = StandinSigner::Create({}, error);
    if (!signer)
        Bench::Fail(error);
    QTemporaryDir dir;
    for (const qint64 megabytes : {1, 100}) {
        const QString file = dir.filePath(u"document-%1mb.xml"_s.arg(megabytes));
        const QString signature = file + u".sig"_s;
        {
            // The inner scope frees this buffer, up to 100 MiB, before the timing begins.
            const QByteArray content = contentOf(megabytes * 1048576);
            if (!writeFile(file, content) || !writeFile(signature, signer->Sign(content, {}, error)))
                Bench::Fail(u"cannot prepare "_s + file + u": "_s + error);
        }
        TFieldsSignInfo fields;
        Ini_CDS_Fields(fields);
        // Far above any real time, so the first run replaces it.
        double ours = 1e300;
        double floor = 1e300;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            int count = 0;
            const int result = CheckSignature(
                file, signature, kBlock, SignatureDetached, nullptr, fields, error, nullptr, nullptr, count);
            // Read before the result is examined, so that work stays out of the time.
            ours = std::min(ours, clock.nsecsElapsed() / 1e6);
            if (result != 0 || count != 1)
                Bench::Fail(u"check failed (%1): %2"_s.arg(result).arg(error));
            clock.restart();
            QString hash;
            int percent = 0;
            if (Get_HashFile(file, {}, kBlock, error, hash, nullptr, percent, nullptr, u"1.2.643.7.1.1.2.2"_s) != 0)
                Bench::Fail(u"digest failed: "_s + error);
            floor = std::min(floor, clock.nsecsElapsed() / 1e6);
        }
        // 150 ms against 100 ms prints as 1.50x.
        Bench::Line(QString::asprintf(
            "cms-check-%lldmb: %.2f vs %.2f ms = %.2fx", static_cast<long long>(megabytes), ours, floor, ours / floor));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::Run("bench-cms", [&] { return run(argc, argv); });
}
