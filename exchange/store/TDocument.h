#pragma once

#include "DocKinds.h" // DocStatus: the codes of ID_STATUS

#include <QDateTime>
#include <QString>

// One document as the list, the store, the viewer and the worker jobs see it; copied by value. Fields
// follow the DOCS columns. A date-time that is not valid is the system's "0" (none).
struct TDocument
{
    QString FilePath; // local document file: the packet's file on import, the written copy on export
    QString AnswerFilePath; // the answer written for viewing; empty otherwise
    QDateTime DT_SEND; // send time from the exchange packet, stored as it came
    QDateTime DT_STATUS; // last status change (UTC)
    int ID_STATUS = 0;
    QString ID_AUTHOR;
    QString ID_RECIPIENT;
    QString AUTHORORGANIZATION;
    QString RECIPIENTORGANIZATION;
    QString DocDateText; // "dd.MM.yyyy"; memory only
    QString DOCNAME;
    QString DOCNUMBER;
    QString FILENAME;
    qint64 FILESIZE = 0;
    DocKind FILETYPE;
    QString FILESHA1;
    QString FILEGUID;
    QString PARENTFILEGUID;
    DocKind PARENTFILETYPE;
    int ID_FOLDER = 0; // 0 no folder, -1 the deleted view, else FOLDERS.ID
    QString SUMMA; // as text, "," or "." as decimal separator
    QString STATUS;
    QString USERVIEWDOC; // "." = viewed
    QString LocalDraft; // "1" = created here, not yet sent
    QString ViewOnly; // "1" = shown without send, save and correction commands
};

// Empties every column field; USERVIEWDOC becomes a single blank. LocalDraft and ViewOnly stay.
void DocumentClear(TDocument& doc);

// True for "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hexadecimal digits of either case: the only form
// that may name a file of the body cache.
bool IsValidGuid(const QString& guid);

// True for a participant ID that may become part of a file name: letters A-Z (either case), digits and "-",
// at least one character. IDs come from cards and raw document texts, so a "../" or a blank must never
// reach a path.
bool IsValidParticipantId(const QString& id);
