/*
 * Resets document records and checks the form of GUIDs and participant IDs, without looking up
 * whether they exist.
 */
#include "TDocument.h"

using namespace Qt::StringLiterals;

void DocumentClear(TDocument& doc)
{
    // Copied out first, because assigning a fresh record overwrites these two as well.
    const QString draft = doc.LocalDraft;
    const QString viewOnly = doc.ViewOnly;
    doc = TDocument {};
    doc.USERVIEWDOC = u" "_s;
    doc.LocalDraft = draft;
    doc.ViewOnly = viewOnly;
}

bool IsValidGuid(const QString& guid)
{
    if (guid.size() != 36)
        return false;
    for (qsizetype i = 0; i < guid.size(); ++i) {
        const QChar c = guid[i];
        // Dashes split the 36 characters 8-4-4-4-12; a GUID in braces has 38 and fails.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

bool IsValidParticipantId(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        // Explicit ASCII ranges, since QChar::isLetter would also accept Cyrillic.
        const bool latinOrDigit = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!latinOrDigit && c != u'-')
            return false;
    }
    return true;
}
