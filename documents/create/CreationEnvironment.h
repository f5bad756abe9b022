#pragma once

#include "DocumentServices.h"
#include "TDocument.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The dialogs the creation roads of the correction document, the waybill and the act open; the window
// fills them (it owns the dialogs), tests put recorders of their own. The rest comes from the services.
struct TCreationDialogs
{
    std::function<void(const QString& text)> errorBox;
    std::function<void(const QString& text)> warningBox;
    // OK / Cancel; true for OK.
    std::function<bool(const QString& text)> confirm;
    // Shows a written file in a viewer as a local file not yet sent.
    std::function<bool(const QString& file, TDocument& document, QString& info)> preview;
    // Opens a file with the program the desktop associates with it.
    std::function<void(const QString& file)> openAssociated;
};

// ВерсФорм of the waybill, act and correction titles made here: "5.02" after 18 July 2019, else "5.01".
QString CreatedFormVersion(const QDate& today);

// A date as the titles write it, "dd.MM.yyyy"; empty for no date.
QString DateText(const QDate& date);

// The last 36 characters of an ИдФайл: the GUID the hand-over carries.
QString GuidOfFileId(const QString& fileId);
