#pragma once

#include "DocumentServices.h"
#include "TCF1HandOver.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The one road of every file that leaves: write it (or take one already written), check it against its
// schema, hand it to the workstation program. Each kind tells its failures in its own words: a small table of lines per
// stage, in the order they are told. A file that failed its check is never handed over: HandOver refuses it.

// Where a line of a telling goes.
enum class TToldTo {
    Log, // one line of the general log
    LogSteps, // the writer's or the validator's steps, one log line each (the text is not used)
    Notify, // a notification under `caption` for `seconds`
    Message, // the message window
    Warning, // the caller's warning box
    ErrorBox, // the caller's error box
    Information, // the caller's information box
};

// One line of a telling. The text may name "{error}", "{file}", "{xsd}" (the schema that checked the file),
// "{steps}" (the steps joined by CR LF) and "{content}" (the file's text); nothing else is replaced.
struct TToldLine
{
    TToldTo to;
    QString text;
    QString caption = {};
    int seconds = 0;
};
using TTelling = std::vector<TToldLine>;

// The kind's own texts for each stage.
struct TOutgoingTexts
{
    TTelling writeFailed;
    TTelling checkFailed;
    TTelling checked;
    TTelling handOverFailed;
    TTelling handedOver;
    // The schema error is told with &quot; &lt; &gt; as the characters they stand for.
    bool plainCheckError = false;
    // "{content}" as XmlFileText reads the file (its declared encoding) or as Get_Text does (windows-1251).
    bool contentAsText = false;
};

// A refused check as the notices and the text answers log it: the title (by default "Проверка по схеме: "
// with the file's path and a line break) before the error, then the whole text.
TTelling LoggedSchemaFailure(const QString& title = {});

// How the written file is checked.
enum class TSchemaCheck {
    Outgoing, // CheckOutgoingXml: the schema given is the first candidate (none: found from the file)
    Named, // Check_XML against the schema given and no other
    NamedInstalled, // the same, the schema file being required as it is named ("Не найден XSD-файл: ")
    WhenFns, // CheckOutgoingXml for a file with an FNS form; any other file passes
    None, // the file leaves as it is (an informal file, a stored document sent again)
};

// What one file is: where it goes, how it is written and which schema it is checked against.
struct TOutgoing
{
    QString file;
    // Writes the file; false with the error, the steps (when asked for) in `steps`.
    std::function<bool(const QString& file, QString& error, QStringList* steps)> write;
    QString xsd;
    TSchemaCheck check = TSchemaCheck::Outgoing;
    // The text written, for "{content}", when the writer composed it as text; else the file is read.
    QString composed;
    // Where a copy of the checked file is handed over from when the file travels under another name than its
    // own; the copy is made at the hand-over and removed after it.
    QString handedOverAs;

    // A file already on disk: nothing is written, the check is `check`.
    static TOutgoing Written(const QString& file, TSchemaCheck check);
};

// Where a document made here waits for its hand-over when it has no per-run folder of its own: in the folder
// of a temporary name (`tmpName` when set, else GetTmpFileName), under "<ИдФайл>.xml", the name it travels
// and is kept under (the hand-over's copy under "out/" takes the file's own name).
QString OwnNamedTempFile(const std::function<QString()>& tmpName, const QString& ident);

// A writer of a text composed in memory: each line in windows-1251 and CR LF (Save_Text), or the text's
// bytes as they are (`asComposed`: no line end added after the last element).
std::function<bool(const QString&, QString&, QStringList*)> TextWriter(const QString& text, bool asComposed = false);

class TOutgoingFile
{
public:
    TOutgoingFile(const TDocumentServices& services, TOutgoingTexts texts,
        std::function<void(const QString&)> warningBox = {}, std::function<void(const QString&)> errorBox = {},
        std::function<void(const QString&)> informationBox = {});

    // Writes the file and checks it; a failure is told and gives false. With `tellCheck` false a refused
    // check is left for TellCheckFailure (a preview first shows the file).
    [[nodiscard]] bool WriteAndCheck(const TOutgoing& outgoing, bool tellCheck = true);
    void TellCheckFailure();
    // Hands the checked file over under `document` (its FileAddress becomes the file, or its copy under
    // `handedOverAs`). Refused, with nothing handed over, for a file not written or not passed.
    [[nodiscard]] bool HandOver(TCF1Document document);
    // The whole road.
    [[nodiscard]] bool Send(const TOutgoing& outgoing, const TCF1Document& document);
    // The road of a file already written (document.FileAddress): checked by `check`, handed over, told.
    [[nodiscard]] bool SendWritten(const TCF1Document& document, TSchemaCheck check);

    bool Written() const { return m_written; }
    bool Passed() const { return m_passed; }
    // The error of the stage that stopped the road.
    const QString& Error() const { return m_error; }
    const QString& File() const { return m_outgoing.file; }
    // The schema that checked the file.
    const QString& Schema() const { return m_xsd; }

private:
    void tell(const TTelling& telling) const;
    bool check();

    const TDocumentServices& m_services;
    TOutgoingTexts m_texts;
    std::function<void(const QString&)> m_warningBox;
    std::function<void(const QString&)> m_errorBox;
    std::function<void(const QString&)> m_informationBox;
    TOutgoing m_outgoing;
    bool m_written = false;
    bool m_passed = false;
    QString m_error;
    QString m_xsd;
    QStringList m_steps;
};

// The whole road for a caller that wants only its outcome: the error text of the stage that stopped it, and
// the file's path in `written` once it was written.
[[nodiscard]] bool SendOutgoing(const TDocumentServices& services, const TOutgoingTexts& texts,
    const TOutgoing& outgoing, const TCF1Document& document, QString& error, QString* written = nullptr);
