#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>

// A table's column titles over its field names (compared in lower case); other fields keep their names.
class FieldTitlesModel : public QIdentityProxyModel
{
public:
    FieldTitlesModel(QHash<QString, QString> titles, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_titles(std::move(titles))
    {
    }
    // Flags held as "1" (yes) or anything else (no) in these fields are shown as "Да" and "Нет".
    void SetYesNoFields(const QStringList& fields)
    {
        for (const QString& f : fields)
            m_yesNo << f.toLower();
    }
    // The field name of a column, whatever title it shows.
    QString FieldName(int section) const
    {
        return sourceModel()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = FieldName(section);
            return m_titles.value(field.toLower(), field);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && !m_yesNo.isEmpty() && m_yesNo.contains(FieldName(index.column()).toLower()))
            return QIdentityProxyModel::data(index, Qt::EditRole).toString().trimmed() == QStringLiteral("1")
                ? QStringLiteral("Да")
                : QStringLiteral("Нет");
        return QIdentityProxyModel::data(index, role);
    }

private:
    QHash<QString, QString> m_titles;
    QStringList m_yesNo;
};
