/*
 * Carries one outgoing file through writing, schema check and hand-over, and reports each outcome
 * through a table of text lines. WriteAndCheck clears the state of the previous file, then raises
 * m_written and m_passed as the stages succeed; HandOver refuses until m_passed is set, so the
 * check has to come first. The error, schema path and steps stay in members, and tell fills the
 * caller's templates from them. Send runs both stages in one call, and SendOutgoing wraps that for
 * callers that keep no object.
 */
#include "OutgoingFile.h"

#include "Cp1251.h"
#include "FnsSchema.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::function<bool(const QString&, QString&, QStringList*)> TextWriter(const QString& text, bool asComposed)
{
    // The text is captured by value, so the writer stays usable after the caller's string is gone.
    // The steps argument is ignored: these writers have none to report.
    return [text, asComposed](const QString& file, QString& error, QStringList*) {
        return asComposed ? Save_Bytes(Cp1251::encode(text), file, error) : Save_Text(text, file, error);
    };
}

QString OwnNamedTempFile(const std::function<QString()>& tmpName, const QString& ident)
{
    // Only the folder of the temporary name is used: "/tmp/a1.tmp" with the ident "X" gives
    // "/tmp/X.xml".
    return QFileInfo(tmpName ? tmpName() : GetTmpFileName()).absolutePath() + u'/' + ident + u".xml"_s;
}

TOutgoing TOutgoing::Written(const QString& file, TSchemaCheck check)
{
    TOutgoing outgoing;
    outgoing.file = file;
    // A writer that does nothing and succeeds lets a file already on disk take the same path as a
    // new one, so Written() becomes true for it as well.
    outgoing.write = [](const QString&, QString&, QStringList*) { return true; };
    outgoing.check = check;
    return outgoing;
}

TTelling LoggedSchemaFailure(const QString& title)
{
    // A title given by the caller stands directly before the error, so it has to bring its own
    // separator or line break.
    return {{TToldTo::Log, (title.isEmpty() ? u"Проверка по схеме: {file}\r\n"_s : title) + u"{error}"_s},
        {TToldTo::Log, u"Содержимое файла: {content}"_s}};
}

TOutgoingFile::TOutgoingFile(const TDocumentServices& services, TOutgoingTexts texts,
    std::function<void(const QString&)> warningBox, std::function<void(const QString&)> errorBox,
    std::function<void(const QString&)> informationBox)
    : m_services(services)
    , m_texts(std::move(texts))
    , m_warningBox(std::move(warningBox))
    , m_errorBox(std::move(errorBox))
    , m_informationBox(std::move(informationBox))
{
}

bool TOutgoingFile::WriteAndCheck(const TOutgoing& outgoing, bool tellCheck)
{
    // A copy is kept because HandOver and tell read it after this call. The flags are lowered
    // before anything can fail, so a reused object cannot hand over a new file on the strength of
    // the previous one's check.
    m_outgoing = outgoing;
    m_written = m_passed = false;
    m_error.clear();
    m_xsd.clear();
    m_steps.clear();
    if (!m_outgoing.write || !m_outgoing.write(m_outgoing.file, m_error, &m_steps)) {
        tell(m_texts.writeFailed);
        return false;
    }
    m_written = true;
    // The writer's steps are dropped once it succeeds, so "{steps}" in the later tellings holds
    // the validator's steps only.
    m_steps.clear();
    if (!check()) {
        // A refusal that brought no error text is told as a schema that was not found.
        if (m_error.isEmpty())
            m_error = u"Не найден XSD-файл: "_s + m_xsd;
        if (tellCheck)
            TellCheckFailure();
        return false;
    }
    m_passed = true;
    tell(m_texts.checked);
    return true;
}

bool TOutgoingFile::check()
{
    // Files that need no check pass before Check_MSXML is asked, so they can leave even where it
    // fails.
    if (m_outgoing.check == TSchemaCheck::None
        || (m_outgoing.check == TSchemaCheck::WhenFns && !HasFnsForm(m_outgoing.file)))
        return true;
    if (!Check_MSXML(m_error))
        return false;
    // Set only once a check is really going to run: after a skipped check Schema() is empty,
    // whatever schema the caller named.
    m_xsd = m_outgoing.xsd;
    switch (m_outgoing.check) {
    case TSchemaCheck::None:
        return true;
    case TSchemaCheck::WhenFns:
    case TSchemaCheck::Outgoing:
        return CheckOutgoingXml(m_outgoing.file, m_xsd, m_error, &m_steps);
    case TSchemaCheck::NamedInstalled:
        // Looked for first, so that a missing schema is reported by its path and Check_XML is not
        // run at all.
        if (!QFileInfo(m_xsd).isFile()) {
            m_error = u"Не найден XSD-файл: "_s + m_xsd;
            return false;
        }
        [[fallthrough]];
    case TSchemaCheck::Named:
        return Check_XML(m_outgoing.file, m_xsd, m_error);
    }
    // Reached only with a value outside the enumeration; such a file is refused, not let through.
    return false;
}

void TOutgoingFile::TellCheckFailure()
{
    // A failed write was already told by WriteAndCheck, and a passed file has nothing to tell.
    // Nothing records that the refusal was told, so calling this after a WriteAndCheck with
    // tellCheck true tells it twice.
    if (!m_written || m_passed)
        return;
    // The replacement is made in m_error itself, so Error() also returns the plain characters from
    // here on.
    if (m_texts.plainCheckError)
        m_error.replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    tell(m_texts.checkFailed);
}

bool TOutgoingFile::HandOver(TCF1Document document)
{
    // This refusal is silent: no line is told and m_error keeps what the earlier stage left.
    if (!m_passed)
        return false;
    document.FileAddress = m_outgoing.file;
    const QString& copy = m_outgoing.handedOverAs;
    if (!copy.isEmpty()) {
        QString why;
        // A failed copy ends the road before the hand-over is asked for, and is told with the
        // hand-over's own lines.
        if (File_Copy(m_outgoing.file, copy, &why) != FileCopy_Done) {
            m_error = u"Не удалось скопировать файл "_s + m_outgoing.file + u" в "_s + copy + u": "_s + why;
            tell(m_texts.handOverFailed);
            return false;
        }
        document.FileAddress = copy;
    }
    const bool handed = AnswerHandOver(m_services, document, m_error);
    // The copy goes whether or not the hand-over succeeded, while the checked file stays.
    // AnswerHandOver must therefore be done with the copy by the time it returns.
    if (!copy.isEmpty())
        QFile::remove(copy);
    if (!handed) {
        tell(m_texts.handOverFailed);
        return false;
    }
    tell(m_texts.handedOver);
    return true;
}

bool TOutgoingFile::Send(const TOutgoing& outgoing, const TCF1Document& document)
{
    return WriteAndCheck(outgoing) && HandOver(document);
}

bool TOutgoingFile::SendWritten(const TCF1Document& document, TSchemaCheck check)
{
    return Send(TOutgoing::Written(document.FileAddress, check), document);
}

void TOutgoingFile::tell(const TTelling& telling) const
{
    // Called only when a template holds "{content}", so the file is not read for tellings that do
    // not show it.
    const auto content = [this] {
        if (!m_outgoing.composed.isEmpty())
            return m_outgoing.composed;
        return m_texts.contentAsText ? Get_Text(m_outgoing.file) : XmlFileText(m_outgoing.file);
    };
    // One pass over the template: an error that happens to hold "{file}" stays as it is.
    const auto fill = [&](const QString& text) {
        static const QStringList tokens {u"{error}"_s, u"{file}"_s, u"{xsd}"_s, u"{steps}"_s, u"{content}"_s};
        QString out;
        // Copies the text up to each brace, then puts in the value of the token found there. A
        // brace that opens no token is copied alone and the scan goes on right behind it:
        // "{a}{error}" with the error "bad" gives "{a}bad".
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype open = text.indexOf(u'{', at);
            if (open < 0)
                break;
            out += text.mid(at, open - at);
            qsizetype taken = 0;
            for (const QString& token : tokens) {
                if (QStringView(text).mid(open).startsWith(token)) {
                    // Tokens are told apart by their place in the list, and the last one falls to
                    // the else. A token added to the list needs a branch of its own, or it would
                    // be filled with the file's text.
                    if (token == tokens[0])
                        out += m_error;
                    else if (token == tokens[1])
                        out += m_outgoing.file;
                    else if (token == tokens[2])
                        out += m_xsd;
                    else if (token == tokens[3])
                        out += m_steps.join(u"\r\n"_s);
                    else
                        out += content();
                    taken = token.size();
                    break;
                }
            }
            if (taken == 0) {
                out += u'{';
                taken = 1;
            }
            at = open + taken;
        }
        return out + text.mid(at);
    };
    for (const TToldLine& line : telling) {
        switch (line.to) {
        case TToldTo::Log:
            LogLine(m_services, fill(line.text));
            break;
        case TToldTo::LogSteps:
            for (const QString& step : m_steps)
                LogLine(m_services, step);
            break;
        case TToldTo::Notify:
            Notify(m_services, line.caption, fill(line.text), line.seconds);
            break;
        case TToldTo::Message:
            MessageWindow(m_services, fill(line.text));
            break;
        case TToldTo::Warning:
            // A box the caller did not supply drops its line without a trace; the other lines are
            // still told.
            if (m_warningBox)
                m_warningBox(fill(line.text));
            break;
        case TToldTo::ErrorBox:
            if (m_errorBox)
                m_errorBox(fill(line.text));
            break;
        case TToldTo::Information:
            if (m_informationBox)
                m_informationBox(fill(line.text));
            break;
        }
    }
}

bool SendOutgoing(const TDocumentServices& services, const TOutgoingTexts& texts, const TOutgoing& outgoing,
    const TCF1Document& document, QString& error, QString* written)
{
    // No boxes are passed, so lines meant for the warning, error and information boxes are not
    // shown on this road.
    TOutgoingFile road(services, texts);
    const bool ok = road.Send(outgoing, document);
    // The path is given even when the check or the hand-over failed afterwards; if the write
    // failed, the caller's string is left untouched.
    if (written && road.Written())
        *written = outgoing.file;
    error = road.Error();
    return ok;
}
