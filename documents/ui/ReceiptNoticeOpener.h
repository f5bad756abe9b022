#pragma once

class INoticeWindows;
class QWidget;
class TDM;
struct TDocument;

// The main window's "Отправить извещение о получении" for a listed document: the own participant's
// profile signs, the document's sender receives; the stored file and its signature are what the notice
// confirms. Without a profile for the document's recipient the user is told why and nothing opens.
void OpenReceiptNotice(TDM& dm, INoticeWindows& windows, const TDocument& document, QWidget* parent);
