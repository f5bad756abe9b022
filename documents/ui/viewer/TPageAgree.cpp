/*
 * Builds the tabs on which a user fills in and signs the answer to a received document, one tab
 * per kind of answer. The opener sets the date limits with PrepareDates, fills names with
 * FillFromProfile and uncovers one tab with ShowTab. A sign button then checks the dates where its
 * tab has them, gathers the widgets into a plain form structure and passes it with m_document and
 * a fresh Road() to the signing function for that kind. Finish receives the outcome and either
 * warns, stays quiet or emits answerSigned. The click handlers at the end keep dependent panels in
 * step with their boxes and radios.
 */
#include "TPageAgree.h"

#include "IViewerRoads.h"
#include "TDateField.h"
#include "Unit_Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;
using namespace AnswerTitles;

namespace {

// A label that says when it is clicked.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent)
        , m_clicked(std::move(clicked))
    {
    }

protected:
    // The base class handles the release first, then the callback runs. The mouse button and the
    // release position are not looked at.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// Shared by two editable lists. Their forms read the current text, not the index, so the wording
// of an item is itself the value passed on, as is whatever the user types over it.
const QStringList kUpdContents = {u"Товары принял без претензий"_s, u"Результаты работ принял без претензий"_s,
    u"Услуги получены, претензий нет"_s, u"Ваш вариант ... "_s};
// Forms carry the index of the chosen item (PowersIndex), not its text, so the order matters:
// inserting or moving an item changes what an index means to the signing functions. The same list
// serves three tabs.
const QStringList kPowers = {u"лицо, совершившее сделку, операцию"_s,
    u"лицо, совершившее сделку, операцию и ответственное за ее оформление"_s,
    u"лицо, ответственное за оформление свершившегося события"_s};

// Returns the widget with its own type, so that creating, naming and assigning to a member fit in
// one expression.
template <class W> W* Named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A maxLength of 0 leaves Qt's own limit in place. The initial text goes in before the limit is
// set, so it has to fit: the 23 letters of "Должностные обязанности" do under the limit of 120,
// while a longer text would be cut.
QLineEdit* Edit(QWidget* parent, const QString& name, int maxLength = 0, const QString& text = {})
{
    auto* edit = Named(new QLineEdit(text, parent), name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* List(QWidget* parent, const QString& name, const QStringList& items, int selected, bool editable = false)
{
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(editable);
    // Long items would squeeze the labels beside the list.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    box->addItems(items);
    // Must follow addItems, because Qt selects the first item when an empty list receives its
    // items. Passing -1 here clears that choice, so the list starts with nothing selected.
    box->setCurrentIndex(selected);
    return box;
}

// A date the answer cannot go without, today to begin with.
TDateField* DateEdit(
    const TClock& clock, QWidget* parent, const QString& name, const QString& caption, bool required = true)
{
    auto* edit = Named(new TDateField(clock, parent), name);
    edit->setCaption(caption);
    edit->setRequired(required);
    // Today comes from the field, which was built on the page's clock, not from the system date
    // directly.
    edit->setDate(edit->Today());
    return edit;
}

QLabel* Bold(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The radio group of a group box; the buttons' ids are their positions.
QButtonGroup* Radios(QGroupBox* box, const QStringList& items, int selected)
{
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        group->addButton(radio, i);
        layout->addWidget(radio);
        // A selected value of -1 matches no position, so no button is checked and the group's
        // checkedId() stays -1 until the user picks one.
        radio->setChecked(i == selected);
    }
    return group;
}

TSigner Person(const QLineEdit* family, const QLineEdit* first, const QLineEdit* second, const QLineEdit* status)
{
    TSigner s;
    s.Фамилия = family->text();
    s.Имя = first->text();
    s.Отчество = second->text();
    s.Position = status->text();
    return s;
}

void Limit(TDateField* edit, const QDate& today, const QDateTime& sent)
{
    // The earliest date is 14 days before sending: a document sent on 20 March can be dated from 6
    // March up to today. Without a valid sending time the lower bound falls back to 1 January
    // 1900. The range is set before the date, so today is put into limits that already hold it.
    edit->setDateRange(sent.isValid() ? sent.date().addDays(-14) : QDate(1900, 1, 1), today);
    edit->setDate(today);
}

} // namespace

// The order of the addTab calls fixes the indexes ShowTab takes, from 0 for the old goods note to
// 5 for the newest transfer document. A tab inserted in the middle shifts those after it, so
// callers and the Tab values have to agree with this order.
TPageAgree::TPageAgree(IViewerRoads& roads, QWidget* parent)
    : QTabWidget(parent)
    , m_roads(roads)
    , m_clock(TClock::Of(roads.AnswerRoad().services.clock))
{
    setObjectName(u"Page_Agree"_s);
    addTab(CreateLegacyTorgTab(), u"  Подписание ТОРГ-12  "_s);
    addTab(CreateActTab(), u"  Подписание АКТ-а  "_s);
    addTab(CreateUpdTab(), u"  Подписать УПД  "_s);
    addTab(CreateTorgTab(), u"  Подписание товарной накладной  "_s);
    addTab(CreateUkdTab(), u"  Подписание УКД  "_s);
    addTab(CreateUpd2020Tab(), u" Подписать УПД "_s);
    // No tab is offered until ShowTab uncovers the one that suits the document.
    for (int i = 0; i < count(); ++i)
        setTabVisible(i, false);
    // The handlers are connected to clicked signals, which setChecked does not emit, so the
    // initial state of the boxes and radios has to be applied by hand. This waits until all tabs
    // are built because the handlers use the member widgets created there.
    chk_T12Click();
    T12_warrant_chkClick();
    chk_TypePersonHandingOverGoodsClick();
    chk_InformationPersonReceiveGoodsClick();
    rgbx_OperationCodeInfoClick();
}

// Builds the bottom row shared by the tabs. The sign button comes back through the reference, and
// the caller gives it a name and a handler, since those differ by tab.
QWidget* TPageAgree::Buttons(QWidget* tab, QPushButton*& sign)
{
    auto* row = new QWidget(tab);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addStretch(1);
    sign = new QPushButton(u"Подписать"_s, row);
    auto* cancel = new QPushButton(u"Отмена"_s, row);
    cancel->setObjectName(u"btn_AgreeCancel"_s);
    layout->addWidget(sign);
    layout->addWidget(cancel);
    // Hides the whole page, not just the tab. Nothing is cleared, so typed values stay in the
    // widgets.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    return row;
}

// Two inner pages feed one form: who received the goods, and who accepted them with an optional
// warrant. The second can be copied from the first by chk_T12.
QWidget* TPageAgree::CreateLegacyTorgTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* pages = new QTabWidget(tab);
    layout->addWidget(pages, 1);

    auto* consignee = new QWidget(pages);
    auto* form = new QFormLayout(consignee);
    T12_Accept_Consignee_Family = Edit(consignee, u"T12_Accept_Consignee_Family"_s);
    T12_Accept_Consignee_FirstName = Edit(consignee, u"T12_Accept_Consignee_FirstName"_s);
    T12_Accept_Consignee_SecondName = Edit(consignee, u"T12_Accept_Consignee_SecondName"_s);
    T12_Accept_Consignee_Status = Edit(consignee, u"T12_Accept_Consignee_Status"_s);
    T12_Accept_Consignee_Date = DateEdit(m_clock, consignee, u"T12_Accept_Consignee_Date"_s, u"Дата получения груза"_s);
    form->addRow(u"Фамилия"_s, T12_Accept_Consignee_Family);
    form->addRow(u"Имя"_s, T12_Accept_Consignee_FirstName);
    form->addRow(u"Отчество"_s, T12_Accept_Consignee_SecondName);
    form->addRow(u"Должность"_s, T12_Accept_Consignee_Status);
    form->addRow(u"Дата получения груза"_s, T12_Accept_Consignee_Date);
    pages->addTab(consignee, u"Груз получил   "_s);

    auto* accepted = new QWidget(pages);
    auto* column = new QVBoxLayout(accepted);
    column->addWidget(new QLabel(u"Данные о принятии груза необходимо заполнять в следующих случаях:\r\nа) приемщик "
                                 u"груза не совпадает с получателем\r\nб) груз принят по доверенности"_s,
        accepted));
    chk_T12 = Named(new QCheckBox(u"Данные совпадают с получателем груза"_s, accepted), u"chk_T12"_s);
    column->addWidget(chk_T12);
    auto* names = new QFormLayout();
    T12_AcceptedUser_Family = Edit(accepted, u"T12_AcceptedUser_Family"_s);
    T12_AcceptedUser_FirstName = Edit(accepted, u"T12_AcceptedUser_FirstName"_s);
    T12_AcceptedUser_SecondName = Edit(accepted, u"T12_AcceptedUser_SecondName"_s);
    T12_AcceptedUser_Status = Edit(accepted, u"T12_AcceptedUser_Status"_s);
    names->addRow(u"Фамилия"_s, T12_AcceptedUser_Family);
    names->addRow(u"Имя"_s, T12_AcceptedUser_FirstName);
    names->addRow(u"Отчество"_s, T12_AcceptedUser_SecondName);
    names->addRow(u"Должность"_s, T12_AcceptedUser_Status);
    column->addLayout(names);
    T12_warrant_chk = Named(new QCheckBox(u"По доверенности на принятие ТМЦ"_s, accepted), u"T12_warrant_chk"_s);
    column->addWidget(T12_warrant_chk);
    auto* number = new QHBoxLayout();
    number->addWidget(new QLabel(u"№ доверенности и дата"_s, accepted));
    warrant_number = Edit(accepted, u"warrant_number"_s);
    // Passes false for required, unlike the consignee's date, because a warrant is optional. The
    // field still starts with today's date.
    warrant_date = DateEdit(m_clock, accepted, u"warrant_date"_s, u"Дата доверенности"_s, false);
    number->addWidget(warrant_number, 1);
    number->addWidget(warrant_date);
    column->addLayout(number);
    // T12_warrant_chk shows and hides this box alone. The number and date above belong to the
    // outer page and remain visible either way.
    warrant_panel = Named(new QGroupBox(u"Доверенность выдал "_s, accepted), u"warrant_panel"_s);
    auto* issuer = new QFormLayout(warrant_panel);
    Warrant_Family = Edit(warrant_panel, u"Warrant_Family"_s);
    Warrant_FirstName = Edit(warrant_panel, u"Warrant_FirstName"_s);
    Warrant_SecondName = Edit(warrant_panel, u"Warrant_SecondName"_s);
    Warrant_Status = Edit(warrant_panel, u"Warrant_Status"_s);
    Warrant_Organization = Edit(warrant_panel, u"Warrant_Organization"_s);
    warrant_ext_info = Named(new QPlainTextEdit(warrant_panel), u"warrant_ext_info"_s);
    warrant_ext_info->setMaximumHeight(60);
    issuer->addRow(u"Фамилия"_s, Warrant_Family);
    issuer->addRow(u"Имя"_s, Warrant_FirstName);
    issuer->addRow(u"Отчество"_s, Warrant_SecondName);
    issuer->addRow(u"Должность"_s, Warrant_Status);
    issuer->addRow(u"Организация"_s, Warrant_Organization);
    issuer->addRow(u"Дополнительные сведения:"_s, warrant_ext_info);
    column->addWidget(warrant_panel);
    column->addStretch(1);
    pages->addTab(accepted, u"Груз принял   "_s);

    QPushButton* sign = nullptr;
    layout->addWidget(Buttons(tab, sign));
    sign->setObjectName(u"BitBtn1"_s);
    connect(sign, &QPushButton::clicked, this, &TPageAgree::SignTorg12Click);
    // Using clicked means the handler follows the user's own action; code that calls setChecked
    // must call the handler itself.
    connect(chk_T12, &QCheckBox::clicked, this, &TPageAgree::chk_T12Click);
    connect(T12_warrant_chk, &QCheckBox::clicked, this, &TPageAgree::T12_warrant_chkClick);
    return tab;
}

// Nothing is entered here, so there is no form structure and no date check; the answer is made
// from the document alone. A click on the label is passed out as label5Clicked for the owner to
// handle.
QWidget* TPageAgree::CreateActTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* label = Named(new TClickLabel(u"Подтвердите готовность подписать АКТ, \r\nнажмите кнопку \"Подписать\""_s,
                            tab, [this] { emit label5Clicked(); }),
        u"Label5"_s);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(Buttons(tab, btn_ACT_Agree));
    btn_ACT_Agree->setObjectName(u"btn_ACT_Agree"_s);
    connect(btn_ACT_Agree, &QPushButton::clicked, this, &TPageAgree::btn_ACT_AgreeClick);
    return tab;
}

// The three panels for the accepting person are stacked in the layout, and the radio group decides
// which one is visible. All three exist from the start, so switching between them keeps what was
// typed in each.
QWidget* TPageAgree::CreateUpdTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    UTD_POK_PowerOfAttorney = Edit(tab, u"UTD_POK_PowerOfAttorney"_s, 120);
    UTD_POK_PowerOfAttorney->setToolTip(
        u"Основание, по которому экономический субъект является составителем файла обмена информации покупателя"_s);
    form->addRow(u"Основание составителя"_s, UTD_POK_PowerOfAttorney);
    cmbx_ContentsOperation = List(tab, u"cmbx_ContentsOperation"_s, kUpdContents, 0, true);
    // lineEdit() exists because the list was created editable; for a list that is not editable it
    // returns null and this line would crash.
    cmbx_ContentsOperation->lineEdit()->setMaxLength(255);
    form->addRow(u"Содержание операции"_s, cmbx_ContentsOperation);
    UTD_POK_Date = DateEdit(m_clock, tab, u"UTD_POK_Date"_s, u"Дата принятия"_s);
    form->addRow(u"Дата принятия "_s, UTD_POK_Date);
    layout->addLayout(form);

    chk_TypePersonHandingOverGoods = Named(
        new QCheckBox(u"Сведения о лице, принявшем товары (груз) "_s, tab), u"chk_TypePersonHandingOverGoods"_s);
    chk_TypePersonHandingOverGoods->setChecked(true);
    layout->addWidget(chk_TypePersonHandingOverGoods);
    TypePersonHandingOverGoods = Named(new QGroupBox(tab), u"TypePersonHandingOverGoods"_s);
    // The positions of these captions become the ids 0, 1 and 2, which
    // TypePersonHandingOverGoodsClick maps to the panels and UpdForm passes on as PersonKind.
    // Reordering them means changing that mapping too.
    m_personKind = Radios(TypePersonHandingOverGoods,
        {u"Работник организации покупателя"_s, u"Представитель организации, которой доверено принятие "_s,
            u"Физическое лицо, которому доверено принятие "_s},
        0);
    layout->addWidget(TypePersonHandingOverGoods);

    PanelORG = Named(new QWidget(tab), u"PanelORG"_s);
    auto* org = new QFormLayout(PanelORG);
    EmployeeOrganization_Info = Edit(PanelORG, u"EmployeeOrganization_Info"_s, 255);
    // Upd2020Form reads this field as well, although it sits on another tab. Removing or renaming
    // it here affects both answers.
    EmployeeOrganization_Basis = Edit(PanelORG, u"EmployeeOrganization_Basis"_s, 120, u"Должностные обязанности"_s);
    org->addRow(u"Иные сведения"_s, EmployeeOrganization_Info);
    org->addRow(u"Основание полномочий (доверия)"_s, EmployeeOrganization_Basis);
    layout->addWidget(PanelORG);
    PanelDovORG = Named(new QWidget(tab), u"PanelDovORG"_s);
    auto* dov = new QFormLayout(PanelDovORG);
    Representative_Info = Edit(PanelDovORG, u"Representative_Info"_s, 255);
    Representative_BasisOrg = Edit(PanelDovORG, u"Representative_BasisOrg"_s, 120);
    Representative_BasisPerson = Edit(PanelDovORG, u"Representative_BasisPerson"_s, 120, u"Должностные обязанности"_s);
    dov->addRow(u"Иные сведения"_s, Representative_Info);
    dov->addRow(u"Основание доверия представителю"_s, Representative_BasisOrg);
    dov->addRow(u"Основание полномочий представителя"_s, Representative_BasisPerson);
    layout->addWidget(PanelDovORG);
    PanelIndividualEntrustedShipmentGoods = Named(new QWidget(tab), u"PanelIndividualEntrustedShipmentGoods"_s);
    auto* ind = new QFormLayout(PanelIndividualEntrustedShipmentGoods);
    IndividualEntrusted_Info = Edit(PanelIndividualEntrustedShipmentGoods, u"IndividualEntrusted_Info"_s, 255);
    IndividualEntrusted_Basis = Edit(PanelIndividualEntrustedShipmentGoods, u"IndividualEntrusted_Basis"_s, 120);
    ind->addRow(u"Иные сведения"_s, IndividualEntrusted_Info);
    ind->addRow(u"Основание доверия"_s, IndividualEntrusted_Basis);
    layout->addWidget(PanelIndividualEntrustedShipmentGoods);

    auto* signer = new QFormLayout();
    UTD_Signer_PowersId = List(tab, u"UTD_Signer_PowersId"_s, kPowers, 0);
    // Read by index as StatusIndex, so the order of these items is part of the value, as with the
    // powers list.
    UTD_Signer_StatusID = List(tab, u"UTD_Signer_StatusID"_s,
        {u"работник организации покупателя"_s, u"работник организации - составителя информации покупателя"_s,
            u"работник иной уполномоченной организации"_s, u"уполномоченное физическое лицо, в том числе ИП"_s},
        0);
    signer->addRow(u"Область полномочий"_s, UTD_Signer_PowersId);
    signer->addRow(u"Статус"_s, UTD_Signer_StatusID);
    layout->addLayout(signer);
    layout->addStretch(1);
    QPushButton* sign = nullptr;
    layout->addWidget(Buttons(tab, sign));
    sign->setObjectName(u"sBitBtn4"_s);
    connect(sign, &QPushButton::clicked, this, &TPageAgree::SignUpd501Click);
    connect(
        chk_TypePersonHandingOverGoods, &QCheckBox::clicked, this, &TPageAgree::chk_TypePersonHandingOverGoodsClick);
    // idClicked carries the id, but the handler takes no argument and asks the group again. That
    // lets other methods call it directly.
    connect(m_personKind, &QButtonGroup::idClicked, this, &TPageAgree::TypePersonHandingOverGoodsClick);
    return tab;
}

// The person panel can be switched off with its check box. Its names start empty and are filled by
// FillFromProfile, while the basis and position have starting texts of their own.
QWidget* TPageAgree::CreateTorgTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    TOVTORG_POK_DateAccept = DateEdit(m_clock, tab, u"TOVTORG_POK_DateAccept"_s, u"Дата принятия"_s);
    form->addRow(u"Дата принятия "_s, TOVTORG_POK_DateAccept);
    TOVTORG_POK_BasisOrg = Edit(tab, u"TOVTORG_POK_BasisOrg"_s);
    TOVTORG_POK_BasisOrg->setToolTip(u"Обязателен, если составитель информации покупателя не является покупателем"_s);
    auto* basisLabel = new QLabel(
        u"Основание, по которому экономический субъект является составителем информации покупателя"_s, tab);
    basisLabel->setWordWrap(true);
    form->addRow(basisLabel, TOVTORG_POK_BasisOrg);
    TOVTORG_POK_PowersId = List(tab, u"TOVTORG_POK_PowersId"_s, kPowers, 0);
    form->addRow(u"Область полномочий"_s, TOVTORG_POK_PowersId);
    TOVTORGPOK_ContentsOperation = List(tab, u"TOVTORGPOK_ContentsOperation"_s,
        {u"Перечисленные в документе ценности приняты без претензий"_s, u"Товары принял без претензий"_s,
            u"Ваш вариант ... "_s},
        0, true);
    form->addRow(u"Содержание операции"_s, TOVTORGPOK_ContentsOperation);
    // Starts with no choice, index -1, so an untouched list can be told from a chosen one.
    // SignTorg501Click turns -1 into the first item before the form is read.
    TOVTORG_POK_Status = List(tab, u"TOVTORG_POK_Status"_s,
        {u"Работник организации - покупателя"_s, u"Работник организации - составителя информации покупателя"_s,
            u"Работник иной уполномоченной организации"_s, u"Уполномоченное физическое лицо (в том числе ИП)"_s},
        -1);
    form->addRow(u"Статус"_s, TOVTORG_POK_Status);
    layout->addLayout(form);

    chk_InformationPersonReceiveGoods
        = Named(new QCheckBox(u"Сведения о лице, принявшем товар "_s, tab), u"chk_InformationPersonReceiveGoods"_s);
    chk_InformationPersonReceiveGoods->setChecked(true);
    layout->addWidget(chk_InformationPersonReceiveGoods);
    panel_InformationPersonReceiveGoods = Named(new QWidget(tab), u"panel_InformationPersonReceiveGoods"_s);
    auto* person = new QFormLayout(panel_InformationPersonReceiveGoods);
    auto* names = new QHBoxLayout();
    InformationPersonReceiveGoods_UserFamily
        = Edit(panel_InformationPersonReceiveGoods, u"InformationPersonReceiveGoods_UserFamily"_s);
    InformationPersonReceiveGoods_UserFName
        = Edit(panel_InformationPersonReceiveGoods, u"InformationPersonReceiveGoods_UserFName"_s);
    InformationPersonReceiveGoods_UserSName
        = Edit(panel_InformationPersonReceiveGoods, u"InformationPersonReceiveGoods_UserSName"_s);
    names->addWidget(InformationPersonReceiveGoods_UserFamily);
    names->addWidget(InformationPersonReceiveGoods_UserFName);
    names->addWidget(InformationPersonReceiveGoods_UserSName);
    person->addRow(u"ФИО"_s, names);
    // An editable list, read through currentText, so a typed basis counts the same as a listed
    // one.
    TOVTORG_POK_Basis = List(panel_InformationPersonReceiveGoods, u"TOVTORG_POK_Basis"_s,
        {u"Должностные обязанности"_s, u"указываются иные основания полномочий"_s}, 0, true);
    TOVTORG_POK_Basis->setToolTip(u"Основание полномочий (доверия)"_s);
    TOVTORG_POK_Basis->setEditText(u"Должностные обязанности"_s);
    person->addRow(u"Основание полномочий"_s, TOVTORG_POK_Basis);
    TOVTORG_POK_AddInfo = Edit(panel_InformationPersonReceiveGoods, u"TOVTORG_POK_AddInfo"_s);
    TOVTORG_POK_AddInfo->setToolTip(u"Иные сведения, идентифицирующие физическое лицо"_s);
    person->addRow(u"Доп.информация"_s, TOVTORG_POK_AddInfo);
    // The dash stands until FillFromProfile replaces it; the 0 before it means that no length
    // limit is set.
    InformationPersonReceiveGoods_Status
        = Edit(panel_InformationPersonReceiveGoods, u"InformationPersonReceiveGoods_Status"_s, 0, u"-"_s);
    person->addRow(u"Должность"_s, InformationPersonReceiveGoods_Status);
    layout->addWidget(panel_InformationPersonReceiveGoods);
    layout->addStretch(1);
    QPushButton* sign = nullptr;
    layout->addWidget(Buttons(tab, sign));
    sign->setObjectName(u"sBitBtn6"_s);
    connect(sign, &QPushButton::clicked, this, &TPageAgree::SignTorg501Click);
    connect(chk_InformationPersonReceiveGoods, &QCheckBox::clicked, this,
        &TPageAgree::chk_InformationPersonReceiveGoodsClick);
    return tab;
}

// Both lists are editable and read as text, so the order of their items carries no meaning to the
// form, unlike the powers and status lists on other tabs.
QWidget* TPageAgree::CreateUkdTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout();
    UCD_POK_Date = DateEdit(m_clock, tab, u"UCD_POK_Date"_s, u"Дата согласия"_s);
    form->addRow(u"Дата согласия"_s, UCD_POK_Date);
    cmbx_ContentsOperation_UCD = List(tab, u"cmbx_ContentsOperation_UCD"_s,
        {u"С изменением стоимости согласен"_s, u"Уведомление об изменении стоимости принято к учету"_s,
            u"Ваш вариант ... "_s},
        0, true);
    form->addRow(u"Содержание операции"_s, cmbx_ContentsOperation_UCD);
    UCD_POK_PowerOfAttorney = Edit(tab, u"UCD_POK_PowerOfAttorney"_s);
    auto* label = new QLabel(u"Основание, по которому экономический субъект является составителем документа"_s, tab);
    label->setWordWrap(true);
    form->addRow(label, UCD_POK_PowerOfAttorney);
    UCD_BasisPerson = List(tab, u"UCD_BasisPerson"_s, {u"Должностные обязанности"_s}, 0, true);
    form->addRow(u"Основание полномочий (доверия)"_s, UCD_BasisPerson);
    layout->addLayout(form);
    layout->addStretch(1);
    QPushButton* sign = nullptr;
    layout->addWidget(Buttons(tab, sign));
    sign->setObjectName(u"sBitBtn8"_s);
    connect(sign, &QPushButton::clicked, this, &TPageAgree::SignUkd501Click);
    return tab;
}

QWidget* TPageAgree::CreateUpd2020Tab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Bold(u"Формат УПД утверждён приказом ФНС России от 19.12.2018 № ММВ-7-15/820@"_s, tab));
    rgbx_OperationCodeInfo
        = Named(new QGroupBox(u" Итог приёмки товара (работ, услуг, прав)  "_s, tab), u"rgbx_OperationCodeInfo"_s);
    // No result is chosen in advance. Until the user picks one, ResultIndex is -1 and the panel
    // for the discrepancy document stays hidden.
    m_result = Radios(rgbx_OperationCodeInfo,
        {u"Товары (работы, услуги, права) приняты без расхождений (претензий)  "_s,
            u"Товары (работы, услуги, права) приняты с расхождениями (претензией)  "_s,
            u"Товары (работы, услуги, права) не приняты"_s},
        -1);
    layout->addWidget(rgbx_OperationCodeInfo);
    Panel_OperationCode
        = Named(new QGroupBox(u"  Документ, оформляющий расхождения  "_s, tab), u"Panel_OperationCode"_s);
    auto* doc = new QFormLayout(Panel_OperationCode);
    edtOperationCodeInfoDocName = Edit(Panel_OperationCode, u"edtOperationCodeInfoDocName"_s, 255);
    edtOperationCodeInfoDocNumber = Edit(Panel_OperationCode, u"edtOperationCodeInfoDocNumber"_s, 255);
    // Built without DateEdit, so this field is not given today's date or marked as required here;
    // the document it describes matters for just some of the results.
    OperationCodeInfoDocDate = Named(new TDateField(m_clock, Panel_OperationCode), u"OperationCodeInfoDocDate"_s);
    OperationCodeInfoDocDate->setCaption(u"Дата документа о расхождениях"_s);
    edtOperationCodeInfoIdentFile = Edit(Panel_OperationCode, u"edtOperationCodeInfoIdentFile"_s, 255);
    doc->addRow(u"Наименование "_s, edtOperationCodeInfoDocName);
    doc->addRow(u"Номер документа"_s, edtOperationCodeInfoDocNumber);
    doc->addRow(u"Дата документа  о расхождениях"_s, OperationCodeInfoDocDate);
    doc->addRow(u"Идентификатор файла"_s, edtOperationCodeInfoIdentFile);
    layout->addWidget(Panel_OperationCode);
    auto* form = new QFormLayout();
    // Also built without DateEdit, and PrepareDates does not touch it: neither place gives it a
    // starting date or a range.
    utd2020_DateAdoption = Named(new TDateField(m_clock, tab), u"utd2020_DateAdoption"_s);
    utd2020_DateAdoption->setCaption(u"Дата принятия"_s);
    form->addRow(u"Дата принятия "_s, utd2020_DateAdoption);
    utd2020_ContentsOperation = List(tab, u"utd2020_ContentsOperation"_s, kUpdContents, 0, true);
    form->addRow(u"Содержание операции"_s, utd2020_ContentsOperation);
    // Starts at the second item, index 1, where the other two tabs with this list start at the
    // first.
    utd2020_PowersId = List(tab, u"utd2020_PowersId"_s, kPowers, 1);
    form->addRow(u"Область полномочий"_s, utd2020_PowersId);
    layout->addLayout(form);
    layout->addStretch(1);
    QPushButton* sign = nullptr;
    layout->addWidget(Buttons(tab, sign));
    sign->setObjectName(u"sBitBtn10"_s);
    connect(sign, &QPushButton::clicked, this, &TPageAgree::SignUpd2020Click);
    connect(m_result, &QButtonGroup::idClicked, this, &TPageAgree::rgbx_OperationCodeInfoClick);
    return tab;
}

// ---- opening ----------------------------------------------------------------------------------------

void TPageAgree::PrepareDates(const QDate& today, const QDateTime& sent)
{
    // These three get a range as well as a date. The range depends on when the document was sent,
    // so PrepareDates has to run again for each document the page is opened on.
    for (TDateField* edit : {TOVTORG_POK_DateAccept, UTD_POK_Date, UCD_POK_Date})
        Limit(edit, today, sent);
    cmbx_ContentsOperation->setCurrentIndex(0);
    cmbx_ContentsOperation_UCD->setCurrentIndex(0);
    // The old goods note gets today's date without any range, so its dates are not tied to the
    // sending time here.
    T12_Accept_Consignee_Date->setDate(today);
    warrant_date->setDate(today);
}

bool TPageAgree::ShowTab(int index)
{
    // An index outside the tabs changes nothing, not even visibility, and the false result tells
    // the caller that no tab was shown. With six tabs, 0 to 5 pass, while -1 and 6 are refused.
    if (index < 0 || index >= count())
        return false;
    // Leaves exactly one tab visible. Hiding the current tab makes Qt move to another one, so the
    // current index is set after the loop, when visibility is settled.
    for (int i = 0; i < count(); ++i)
        setTabVisible(i, i == index);
    setCurrentIndex(index);
    show();
    raise();
    return true;
}

// Fills the signer's name and position on the two tabs that have fields for them; for other tabs
// the call does nothing. Existing text in the name and position fields is overwritten.
void TPageAgree::FillFromProfile(int tab, const TUserProfile& p)
{
    if (tab == int(Tab::LegacyTorg12)) {
        T12_Accept_Consignee_Family->setText(p.Family);
        T12_Accept_Consignee_FirstName->setText(p.FirstName);
        T12_Accept_Consignee_SecondName->setText(p.Patronymic);
        T12_Accept_Consignee_Status->setText(p.Position);
        return;
    }
    if (tab != int(Tab::Torg501))
        return;
    // The profile supplies the starting values, and AddInfo starts from what the page shows since
    // the profile gives none. The person then goes through ReadSettings with the section and ini
    // file, and the fields are filled from it afterwards, so this order lets remembered values
    // take part.
    TRememberedPerson person {p.Family, p.FirstName, p.Patronymic, p.Position, TOVTORG_POK_AddInfo->text()};
    ReadSettings(QString::fromUtf16(kPersonSection), Road().iniFile, person);
    InformationPersonReceiveGoods_UserFamily->setText(person.Family);
    InformationPersonReceiveGoods_UserFName->setText(person.Name);
    InformationPersonReceiveGoods_UserSName->setText(person.Patronymic);
    InformationPersonReceiveGoods_Status->setText(person.Status);
    TOVTORG_POK_AddInfo->setText(person.AddInfo);
}

// ---- values -----------------------------------------------------------------------------------------

TUpdForm TPageAgree::UpdForm() const
{
    // Copies every panel, including hidden ones, so text left in a panel the user has switched
    // away from is in the form too. PersonShown and PersonKind tell the reader which of it
    // applies.
    TUpdForm f;
    f.PowerOfAttorney = UTD_POK_PowerOfAttorney->text();
    f.ContentsOperation = cmbx_ContentsOperation->currentText();
    f.Date = UTD_POK_Date->date();
    f.PersonShown = chk_TypePersonHandingOverGoods->isChecked();
    // The id is 0, 1 or 2, matching the employee, representative and individual fields below.
    f.PersonKind = m_personKind->checkedId();
    f.EmployeeInfo = EmployeeOrganization_Info->text();
    f.EmployeeBasis = EmployeeOrganization_Basis->text();
    f.RepresentativeInfo = Representative_Info->text();
    f.RepresentativeBasisOrg = Representative_BasisOrg->text();
    f.RepresentativeBasisPerson = Representative_BasisPerson->text();
    f.IndividualInfo = IndividualEntrusted_Info->text();
    f.IndividualBasis = IndividualEntrusted_Basis->text();
    f.PowersIndex = UTD_Signer_PowersId->currentIndex();
    f.StatusIndex = UTD_Signer_StatusID->currentIndex();
    return f;
}

TUkdForm TPageAgree::UkdForm() const
{
    // The values are matched to the structure by position, so their order must follow its fields.
    // Swapping two texts would still compile.
    return {UCD_POK_PowerOfAttorney->text(), cmbx_ContentsOperation_UCD->currentText(), UCD_POK_Date->date(),
        UCD_BasisPerson->currentText()};
}

TTorgForm TPageAgree::TorgForm() const
{
    TTorgForm f;
    f.BasisOrg = TOVTORG_POK_BasisOrg->text();
    f.PowersIndex = TOVTORG_POK_PowersId->currentIndex();
    f.ContentsOperation = TOVTORGPOK_ContentsOperation->currentText();
    f.DateAccept = TOVTORG_POK_DateAccept->date();
    // Can be -1 if read before the user has chosen; SignTorg501Click settles that first. Another
    // caller would have to expect it.
    f.StatusIndex = TOVTORG_POK_Status->currentIndex();
    f.PersonShown = chk_InformationPersonReceiveGoods->isChecked();
    f.Family = InformationPersonReceiveGoods_UserFamily->text();
    f.Name = InformationPersonReceiveGoods_UserFName->text();
    f.Patronymic = InformationPersonReceiveGoods_UserSName->text();
    f.Basis = TOVTORG_POK_Basis->currentText();
    f.AddInfo = TOVTORG_POK_AddInfo->text();
    f.Position = InformationPersonReceiveGoods_Status->text();
    return f;
}

TUpd2020Form TPageAgree::Upd2020Form() const
{
    // The discrepancy fields are copied whatever the result is, even while their panel is hidden,
    // so ResultIndex has to be read with them.
    TUpd2020Form f;
    f.ResultIndex = m_result->checkedId();
    f.DocName = edtOperationCodeInfoDocName->text();
    f.DocNumber = edtOperationCodeInfoDocNumber->text();
    f.DocDate = OperationCodeInfoDocDate->date();
    f.IdentFile = edtOperationCodeInfoIdentFile->text();
    f.DateAdoption = utd2020_DateAdoption->date();
    f.ContentsOperation = utd2020_ContentsOperation->currentText();
    f.PowersIndex = utd2020_PowersId->currentIndex();
    // Taken from the earlier transfer document tab. This tab has no field for the basis, so the
    // value is that tab's default or whatever was typed there.
    f.EmployeeBasis = EmployeeOrganization_Basis->text();
    return f;
}

TLegacyTorgForm TPageAgree::LegacyTorgForm() const
{
    TLegacyTorgForm f;
    f.Consignee = Person(T12_Accept_Consignee_Family, T12_Accept_Consignee_FirstName, T12_Accept_Consignee_SecondName,
        T12_Accept_Consignee_Status);
    f.ConsigneeDate = T12_Accept_Consignee_Date->date();
    // Disabled fields still return their text, so the copies made by chk_T12Click arrive here like
    // typed names.
    f.Accepted = Person(
        T12_AcceptedUser_Family, T12_AcceptedUser_FirstName, T12_AcceptedUser_SecondName, T12_AcceptedUser_Status);
    // The warrant fields below are gathered whether or not the box is checked; this flag tells the
    // signing side if they are meant to count.
    f.WarrantChecked = T12_warrant_chk->isChecked();
    f.WarrantIssuer = Person(Warrant_Family, Warrant_FirstName, Warrant_SecondName, Warrant_Status);
    f.WarrantOrganization = Warrant_Organization->text();
    f.WarrantNumber = warrant_number->text();
    // Turned into text here, while ConsigneeDate stays a date: 5 March 2024 becomes "05.03.2024".
    // An empty, invalid date gives an empty string.
    f.WarrantDate = warrant_date->date().toString(u"dd.MM.yyyy"_s);
    f.WarrantInfo = warrant_ext_info->toPlainText();
    return f;
}

// ---- signing ----------------------------------------------------------------------------------------

TRoad TPageAgree::Road() const
{
    // Asked for at each use and returned by value, so a signing call works with what the roads
    // give at that moment. Just the clock is kept from construction.
    return m_roads.AnswerRoad();
}

// The common end of all signing handlers. A failure with a warning is shown, and a failure without
// one ends quietly with no signal. On success the banner text goes out with answerSigned; hiding
// the page is left to whoever listens.
void TPageAgree::Finish(const TSigned& result)
{
    if (!result.ok) {
        if (!result.warning.isEmpty())
            Dialogs::Warning(this, result.warning);
        return;
    }
    emit answerSigned(result.banner);
}

void TPageAgree::SignTorg12Click()
{
    // A date that does not pass stops the handler before Road() and the form are read, so nothing
    // is signed and the typed values stay for correction.
    if (!DatesTyped())
        return;
    Finish(SignLegacyTorg12(Road(), m_document, LegacyTorgForm()));
}

void TPageAgree::btn_ACT_AgreeClick()
{
    // The document may be of another kind than this tab serves; the click is then ignored without
    // a message.
    if (TabFor(m_document.FILETYPE) != Tab::Act)
        return;
    // A file type with a matching answer type takes the newer act format. DocKinds::None means
    // there is no such answer, and the document goes on to the legacy act below.
    if (AnswerType(m_document.FILETYPE) != DocKinds::None) {
        Finish(SignAct501(Road(), m_document));
        return;
    }
    // The legacy act: the button is off while the answer is written, so a second click cannot send twice.
    btn_ACT_Agree->setEnabled(false);
    const TSigned result = SignLegacyAct(Road(), m_document);
    // Restored before Finish, so the button is already usable when a warning opens or a listener
    // reacts to the signal.
    btn_ACT_Agree->setEnabled(true);
    Finish(result);
}

bool TPageAgree::ActButtonEnabled() const
{
    return btn_ACT_Agree->isEnabled();
}

void TPageAgree::SignUpd501Click()
{
    if (!DatesTyped())
        return;
    Finish(SignUpd501(Road(), m_document, UpdForm()));
}

void TPageAgree::SignTorg501Click()
{
    if (!DatesTyped())
        return;
    // Has to run before TorgForm reads the indexes. If the status list was never touched, its -1
    // becomes 0, and the user sees the first item selected as the value being signed. A choice
    // already made is left alone.
    for (QComboBox* list : {TOVTORG_POK_PowersId, TOVTORG_POK_Status}) {
        if (list->currentIndex() < 0)
            list->setCurrentIndex(0);
    }
    Finish(SignTorg501(Road(), m_document, TorgForm()));
}

void TPageAgree::SignUkd501Click()
{
    if (!DatesTyped())
        return;
    Finish(SignUkd501(Road(), m_document, UkdForm()));
}

void TPageAgree::SignUpd2020Click()
{
    if (!DatesTyped())
        return;
    Finish(SignUpd2020(Road(), m_document, Upd2020Form()));
}

// Passes the whole page to CheckDates instead of naming single fields, so a new TDateField needs
// no extra line in the handlers. On failure it shows the returned text itself; callers just have
// to stop.
bool TPageAgree::DatesTyped()
{
    QString error;
    if (TDateField::CheckDates(this, error))
        return true;
    Dialogs::Warning(this, error);
    return false;
}

// ---- helpers ----------------------------------------------------------------------------------------

void TPageAgree::chk_T12Click()
{
    const bool same = chk_T12->isChecked();
    // Locked while the box is checked, so the copied names cannot be edited apart from the
    // consignee's.
    for (QLineEdit* edit :
        {T12_AcceptedUser_Family, T12_AcceptedUser_FirstName, T12_AcceptedUser_SecondName, T12_AcceptedUser_Status})
        edit->setEnabled(!same);
    // Clearing the box unlocks the fields but keeps the copied text, which the user can then edit
    // as a starting point.
    if (!same)
        return;
    // The copy is made once, at the moment of the call. Later changes to the consignee's fields
    // are not carried over until the handler runs again with the box checked.
    T12_AcceptedUser_Family->setText(T12_Accept_Consignee_Family->text());
    T12_AcceptedUser_FirstName->setText(T12_Accept_Consignee_FirstName->text());
    T12_AcceptedUser_SecondName->setText(T12_Accept_Consignee_SecondName->text());
    T12_AcceptedUser_Status->setText(T12_Accept_Consignee_Status->text());
}

void TPageAgree::T12_warrant_chkClick()
{
    warrant_panel->setVisible(T12_warrant_chk->isChecked());
}

void TPageAgree::chk_TypePersonHandingOverGoodsClick()
{
    const bool shown = chk_TypePersonHandingOverGoods->isChecked();
    TypePersonHandingOverGoods->setVisible(shown);
    // The three panels lie beside the group box, not inside it, so hiding the box does not hide
    // them; each has to be hidden as well.
    if (!shown) {
        for (QWidget* panel : {PanelORG, PanelDovORG, PanelIndividualEntrustedShipmentGoods})
            panel->setVisible(false);
        return;
    }
    // With the box shown again, the radio group still holds its earlier choice, and this brings
    // back the panel that belongs to it.
    TypePersonHandingOverGoodsClick();
}

void TPageAgree::TypePersonHandingOverGoodsClick()
{
    // At most one comparison holds, so at most one panel is visible: id 1 shows PanelDovORG and
    // hides the other two. With nothing checked the id is -1 and all three are hidden.
    const int kind = m_personKind->checkedId();
    PanelORG->setVisible(kind == 0);
    PanelDovORG->setVisible(kind == 1);
    PanelIndividualEntrustedShipmentGoods->setVisible(kind == 2);
}

void TPageAgree::chk_InformationPersonReceiveGoodsClick()
{
    // Affects visibility alone. The names stay in the hidden fields, and TorgForm passes the box's
    // state as PersonShown beside them.
    panel_InformationPersonReceiveGoods->setVisible(chk_InformationPersonReceiveGoods->isChecked());
}

void TPageAgree::rgbx_OperationCodeInfoClick()
{
    const int result = m_result->checkedId();
    // The panel describes a document about discrepancies, so it appears for acceptance with
    // discrepancies (1) and for refusal (2). Acceptance without them (0) and no choice yet (-1)
    // keep it hidden. The numbers are the positions of the captions given to Radios in
    // CreateUpd2020Tab.
    Panel_OperationCode->setVisible(result == 1 || result == 2);
}
