#include "TNotifier.h"

using namespace Qt::StringLiterals;

QString NotificationHeader(const QTime& time)
{
    return u"Сообщение от Quillvane.ЭДО "_s + time.toString(u"hh:mm:ss"_s);
}
