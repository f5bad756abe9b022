#pragma once

#include <QHash>
#include <QIdentityProxyModel>

// A table's column titles over its field names (compared in lower case); other fields keep their names.
class FieldTitlesModel : public QIdentityProxyModel
{
public:
    FieldTitlesModel(QHash<QString, QString> titles, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_titles(std::move(titles))
    {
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

private:
    QHash<QString, QString> m_titles;
};
