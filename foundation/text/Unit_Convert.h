#pragma once

#include <QByteArray>
#include <QString>

// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of texts and whole files. Files travel inside
// request packets and document bodies as Base64 text. Texts are windows-1251 byte strings, so the text
// forms work on a text's windows-1251 bytes.

QByteArray EncodeBase64(const QByteArray& bytes);
QString EncodeBase64(const QString& text);

// Skips every character outside the alphabet (line breaks, blanks), stops at the first padding and drops
// an incomplete last group.
QByteArray DecodeBase64(const QByteArray& base64);
QString DecodeBase64(const QString& base64);

// The whole file as one Base64 text. Errors: "Ошибка при конвертировании в BASE64. Не найден файл: [...]"
// for a missing file, the reader's message for a failed read.
[[nodiscard]] bool BinFileToBase64Text(const QString& file, QString& base64, QString& error);
