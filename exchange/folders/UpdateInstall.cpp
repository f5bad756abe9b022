#include "UpdateInstall.h"

#include "AppPaths.h"
#include "PinnedSignature.h"
#include "Unit_FS.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Resources of a static library are registered by hand, or the linker drops them.
static void initUpdateResources()
{
    Q_INIT_RESOURCE(update);
}

namespace UpdateInstall {

QString InstalledFile()
{
    return AppPaths::ProgramDir() + u"App_Upd.exe"_s;
}

QByteArray PinnedCertificate()
{
    initUpdateResources();
    QFile pinned(u":/update/update-signer.pem"_s);
    return pinned.open(QIODevice::ReadOnly) ? pinned.readAll() : QByteArray();
}

Outcome Install(const QString& updateFile, const QByteArray& pinnedCertificatePem, qlonglong currentBuild)
{
    Outcome out;
    const QString stamp = Get_UUID();
    const QString copy = AppPaths::ProgramDir() + u"App_Upd."_s + stamp + u".tmp"_s;
    const QString signature = copy + u".sig"_s;
    const auto cleanUp = [&] {
        QFile::remove(copy);
        QFile::remove(signature);
    };
    out.code = File_Copy(updateFile, copy, &out.error);
    if (out.code != FileCopy_Done) {
        cleanUp();
        return out;
    }
    // The checks run on the copies: the folder the update came from is written by another program, which
    // could change the file between a check and its use.
    const auto failed = [&](const QString& why) {
        cleanUp();
        out.code = kCheckFailed;
        out.error = why;
        return out;
    };
    // The refusal says which of the three it was: the user (and support) can only act on the reason.
    if (pinnedCertificatePem.trimmed().isEmpty())
        return failed(u"в программу не встроен сертификат подписи обновлений"_s);
    if (!IsRegularFile(updateFile + u".sig"_s) || File_Copy(updateFile + u".sig"_s, signature) != FileCopy_Done)
        return failed(u"нет подписи обновления ("_s + QFileInfo(updateFile).fileName() + u".sig)"_s);
    QFile body(copy);
    QFile sig(signature);
    if (!body.open(QIODevice::ReadOnly) || !sig.open(QIODevice::ReadOnly))
        return failed(u"копия обновления не читается"_s);
    QString error;
    if (!VerifyPinnedSignature(body.readAll(), sig.readAll(), pinnedCertificatePem, error))
        return failed(u"подпись обновления не прошла проверку: "_s + error);
    body.close();
    sig.close();
    bool ok = false;
    const qlonglong build = FileVersion_Build(copy).trimmed().toLongLong(&ok);
    if (!ok || build <= currentBuild)
        return failed(u"номер сборки обновления ("_s + (ok ? QString::number(build) : u"не указан"_s)
            + u") не выше текущего ("_s + QString::number(currentBuild) + u')');
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (File_Move(copy, InstalledFile(), error) != 0)
        return failed(error);
    QFile::remove(signature);
    out.code = 0;
    out.error.clear();
    return out;
}

} // namespace UpdateInstall
