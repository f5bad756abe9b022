#pragma once

#include "DocumentServices.h"
#include "TDocument.h"

#include <QString>

// The clarification notice the viewer makes for a received document (DP_UVUTOCH, type 70): composed as
// text, written in windows-1251, checked against the schema its namespace names and handed to the
// workstation program.

// The sender of a received document, cut from its raw text; true when a sender ID was found.
[[nodiscard]] bool Get_AuthorInfo(const QString& fileName, QString& senderId, QString& inn, QString& kpp,
    QString& organization, QString& family, QString& firstName, QString& patronymic, QString& errorText);

// True only when the notice was written, validated and handed over. `written`, when given, receives the
// path of the file written.
[[nodiscard]] bool CreateXML_DP_UVUTOCH(const TDocumentServices& env, const TDocument& document, const QString& reason,
    QString& errorText, QString* written = nullptr);
