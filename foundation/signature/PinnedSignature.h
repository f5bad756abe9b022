#pragma once

#include <QByteArray>
#include <QString>

// A detached CMS signature checked against one certificate known beforehand (a program update must come
// from its maker, whoever else a signature names): the signature must verify over the content with the
// key of exactly that certificate. No chain is built: the certificate itself is the trust.
// `signature` is DER or PEM; `certificatePem` one PEM certificate. False with the reason.
[[nodiscard]] bool VerifyPinnedSignature(
    const QByteArray& content, const QByteArray& signature, const QByteArray& certificatePem, QString& error);
