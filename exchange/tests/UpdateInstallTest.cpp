/*
 * Runs the installation of a program update through a table of good and bad updates, all against a
 * running build number of 10. Each case rebuilds the same files on disk: a left-over installed
 * file, the update and, where wanted, its signature. Then Install is called, and its code, the
 * start of its message and the installed file are compared. A refusal must leave the earlier
 * installed file as it was.
 */
#include "UpdateInstall.h"
#include "StandinSigner.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray updateBody(const QString& version)
{
    return QByteArray("#!/bin/sh\n# the new program\n") + VersionMarker(version) + "\n";
}

} // namespace

TEST(UpdateInstall, OnlyAVerifiedNewerBuildIsInstalled)
{
    TempHome home;
    QString error;
    auto maker = StandinSigner::Open(home.path(u"maker"_s), u"Производитель"_s, error);
    ASSERT_TRUE(maker) << error.toStdString();
    auto stranger = StandinSigner::Open(home.path(u"stranger"_s), u"Чужой"_s, error);
    ASSERT_TRUE(stranger) << error.toStdString();
    const QString requests = home.path(u"Requests/"_s);
    QDir().mkpath(requests);
    const QString update = requests + u"Quillvane.Exchange.update"_s;

    struct Case
    {
        const char* what;
        QString version;
        const StandinSigner* signer; // null: no signature file
        bool tamper; // a byte of the update changed after signing
        bool pinned; // the build pins the maker's certificate
        int code;
        const char16_t* reason; // the start of the refusal's text
    };
    // The last case lacks both the certificate and the signature and expects the certificate's
    // message, so that check has to come before the one for the signature file.
    const Case cases[] = {
        {"signed by the maker, newer build", u"1.0.0.12"_s, maker.get(), false, true, 0, u""},
        {"a byte changed after signing", u"1.0.0.12"_s, maker.get(), true, true, UpdateInstall::kCheckFailed,
            u"подпись обновления не прошла проверку: "},
        {"signed with another key", u"1.0.0.12"_s, stranger.get(), false, true, UpdateInstall::kCheckFailed,
            u"подпись обновления не прошла проверку: "},
        {"no signature", u"1.0.0.12"_s, nullptr, false, true, UpdateInstall::kCheckFailed,
            u"нет подписи обновления (Quillvane.Exchange.update.sig)"},
        {"an older build", u"1.0.0.9"_s, maker.get(), false, true, UpdateInstall::kCheckFailed,
            u"номер сборки обновления (9) не выше текущего (10)"},
        {"no pinned certificate", u"1.0.0.12"_s, maker.get(), false, false, UpdateInstall::kCheckFailed,
            u"в программу не встроен сертификат подписи обновлений"},
        {"no pinned certificate nor signature", u"1.0.0.12"_s, nullptr, false, false, UpdateInstall::kCheckFailed,
            u"в программу не встроен сертификат подписи обновлений"},
    };
    for (const Case& c : cases) {
        // A left-over from an earlier run: replaced by a good update, kept otherwise.
        QFile old(UpdateInstall::InstalledFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // All cases share one update path, so a signature from the previous case must go, or the
        // cases without a signer would find one.
        QFile::remove(update + u".sig"_s);
        QFile f(update);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(updateBody(c.version));
        f.close();
        if (c.signer) {
            const QByteArray sig = c.signer->SignFile(update, error);
            ASSERT_FALSE(sig.isEmpty()) << error.toStdString();
            // The file object ends with this block, which closes it and puts the signature on disk
            // before Install reads it.
            QFile s(update + u".sig"_s);
            ASSERT_TRUE(s.open(QIODevice::WriteOnly));
            s.write(sig);
        }
        // Changing byte 3 turns #!/bin/sh into #!/Xin/sh. The size and the version marker stay the
        // same, so only the signature can give the change away. ReadWrite keeps the content, where
        // WriteOnly would empty the file.
        if (c.tamper) {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(3);
            f.write("X");
            f.close();
        }
        const UpdateInstall::Outcome out
            = UpdateInstall::Install(update, c.pinned ? maker->CertificatePem() : QByteArray(), 10);
        EXPECT_EQ(out.code, c.code) << c.what << ": " << out.error.toStdString();
        if (c.code != 0) {
            EXPECT_TRUE(out.error.startsWith(QString::fromUtf16(c.reason)))
                << c.what << ": " << out.error.toStdString();
        }
        QFile installed(UpdateInstall::InstalledFile());
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        const QByteArray text = installed.readAll();
        if (c.code == 0) {
            EXPECT_EQ(text, updateBody(c.version)) << c.what;
            const QFile::Permissions modes = QFileInfo(installed).permissions();
            EXPECT_TRUE(modes.testFlag(QFile::ExeOwner)) << c.what;
            // The installed program must be open to its owner alone, with no rights for group or
            // others.
            EXPECT_FALSE(modes
                & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther))
                << c.what;
        } else {
            EXPECT_EQ(text, QByteArray("old")) << c.what;
        }
        // No temporary copy is left in the program folder.
        EXPECT_TRUE(QDir(home.dir()).entryList({u"App_Upd.*.tmp*"_s}, QDir::Files).isEmpty()) << c.what;
    }
    // The update file has gone: the copy's code.
    QFile::remove(update);
    // The last case left no signature either, so both files are absent here, and the expected code
    // is -2.
    EXPECT_EQ(UpdateInstall::Install(update, maker->CertificatePem(), 10).code, -2);
}
