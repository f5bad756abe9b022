#pragma once

#include "DocumentServices.h"
#include "LegacyRecords.h"
#include "TDocument.h"
#include "UserProfile.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Two answers composed as text: the customer title of the legacy act (DP_ZAKTPRM, type 31) and the buyer
// title of the legacy TORG-12 (DP_PTORG12, type 51). Each is named, written in windows-1251 (CR LF, one element per
// line), checked against its schema and handed to the workstation program.

// The operator block of the legacy answers.
inline constexpr char16_t kOperatorName[] = u"ООО Халворн";
inline constexpr char16_t kOperatorInn[] = u"7799000012";
inline constexpr char16_t kOperatorCode[] = u"2VQ";

// The two writers; true only when the file was written, validated and handed over. `written`, when given,
// receives the path of the file written.
[[nodiscard]] bool CreateXML_ACT_Accept(
    const TDocumentServices& env, const TDocument& document, QString& errorText, QString* written = nullptr);
[[nodiscard]] bool CreateXML_TORG12_Accept(const TDocumentServices& env, const TDocument& document,
    const TWarrant_info& warrant, const TSigner& consignee, const QDateTime& receiptDate,
    const TSigner& acceptingPerson, QString& errorText, QString* written = nullptr);
