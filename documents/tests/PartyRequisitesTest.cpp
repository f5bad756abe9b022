/*
 * Drives the party-requisites code the way its dialog does, without a window. FillFormData turns a
 * TSCHFDOPPR_User into TRegDataFields, the test types into them, CheckRegData passes or refuses
 * them with a title and a text, and FillDataFromForm writes them back into the party. A party
 * filled from a found participant or from a table record is covered too. One rule runs through the
 * tests: the kind of party decides which of four identity blocks is filled, and the others are
 * emptied. The tests share no state; each builds its own party and form.
 */
#include "PartyRequisites.h"
#include "ClientDataSet.h"
#include "TUsersSearch.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The sentences the party window says of a code not of its form, before what was typed.
const QString kInnRule = u"ИНН: 10 цифр у организации или 12 цифр у индивидуального предпринимателя, первые две "
                         u"цифры не «00»; указано «"_s;
const QString kKppRule = u"КПП: 9 цифр (пятый и шестой знаки могут быть заглавными латинскими буквами A-Z), первые "
                         u"две цифры не «00»; указано «"_s;

// The least that passes: a region is address enough, and the checks accept an empty INN, KPP,
// email and names here. A case therefore changes just what it is about. Where an address must be
// missing, the region has to be cleared, or the address check would pass on it.
TRegDataFields validForm()
{
    TRegDataFields f;
    f.region_id = u"77"_s;
    return f;
}

// A participant as the search returns him. The organisation's name and KPP are filled whatever the
// INN, so a 12-digit INN comes with data that an entrepreneur must not take over. CodeGAR carries
// a marker that must not reach the party's address.
TSelectedUser found(const QString& inn, const QString& fullName)
{
    TSelectedUser u;
    u.ID = u"2VQ55"_s;
    u.FullName = fullName;
    u.Organization = u"ООО \"Ромашка\""_s;
    u.INN = inn;
    u.KPP = u"770101001"_s;
    u.RegionCode = u"77"_s;
    u.Street = u"Тверская"_s;
    u.Phone = u"+7 495 000-00-00"_s;
    u.CodeGAR = u"not-taken"_s;
    return u;
}

} // namespace

TEST(PartyRequisites, ApplyChecksInTheirOrder)
{
    const struct
    {
        const char* name;
        // Rows with two wrong fields pin the order of the checks: email x with no region gives the
        // email title, a missing region wins over missing names and over KPP 1, and INN 12 wins
        // over KPP 1. An accepted row expects both refusal texts to be empty.
        std::function<void(TRegDataFields&)> change;
        QString title; // empty: accepted
        QString text;
    } cases[] = {
        {"plain", [](TRegDataFields&) {}, {}, {}},
        {"email without @", [](TRegDataFields& f) { f.email = u"info"_s; }, u"Проверка Email"_s,
            u"Указана некорректная эл.почта"_s},
        {"empty email", [](TRegDataFields& f) { f.email.clear(); }, {}, {}},
        {"bad email wins over no address",
            [](TRegDataFields& f) {
                f.email = u"x"_s;
                f.region_id.clear();
            },
            u"Проверка Email"_s, u"Указана некорректная эл.почта"_s},
        {"no address", [](TRegDataFields& f) { f.region_id.clear(); }, u"Проверка адреса"_s,
            u"Заполните Адрес РФ\\ФИАС или иностранный адрес"_s},
        {"foreign country only",
            [](TRegDataFields& f) {
                // The region goes so that the three-digit country code alone has to satisfy the
                // address check. INO_Address stays empty and is not asked for.
                f.region_id.clear();
                f.INO_CodeCountry = u"643"_s;
            },
            {}, {}},
        {"two-digit country",
            [](TRegDataFields& f) {
                f.region_id.clear();
                f.INO_CodeCountry = u"64"_s;
            },
            u"Проверка адреса"_s, u"Заполните иностранный адрес: код страны должен быть 3х значным"_s},
        {"short GAR code", [](TRegDataFields& f) { f.CodeGAR = u"123"_s; }, u"Проверка адреса в ФИАС"_s,
            u"Некорректное значение: 123"_s},
        {"GAR code alone",
            [](TRegDataFields& f) {
                f.region_id.clear();
                // Thirty-six characters, the length of a GUID, pass although they hold no hyphens,
                // while 123 in the row above is refused and quoted in the text. With the region
                // cleared, the code by itself counts as an address.
                f.CodeGAR = QString(36, u'a');
            },
            {}, {}},
        // An entrepreneur is written with his names: surname and first name are asked for, the
        // patronymic may stay empty; blanks are no name.
        {"entrepreneur named",
            [](TRegDataFields& f) {
                // Twelve digits make the party an entrepreneur although Kind is not set here, so
                // the name checks apply. With the ten digits of the organisation's row further
                // down, empty names pass.
                f.INN = u"500100732259"_s;
                f.Surname = u"Петров"_s;
                f.FirstName = u"Пётр"_s;
            },
            {}, {}},
        {"entrepreneur without surname",
            [](TRegDataFields& f) {
                f.INN = u"500100732259"_s;
                f.Surname = u"  "_s;
                f.FirstName = u"Пётр"_s;
            },
            u"Проверка ИП"_s, u"Заполните поле \"Фамилия\" индивидуального предпринимателя"_s},
        {"entrepreneur without first name",
            [](TRegDataFields& f) {
                f.INN = u"500100732259"_s;
                f.Surname = u"Петров"_s;
                f.Patronymic = u"Петрович"_s;
            },
            u"Проверка ИП"_s, u"Заполните поле \"Имя\" индивидуального предпринимателя"_s},
        {"bad address before the names",
            [](TRegDataFields& f) {
                f.INN = u"500100732259"_s;
                f.region_id.clear();
            },
            u"Проверка адреса"_s, u"Заполните Адрес РФ\\ФИАС или иностранный адрес"_s},
        {"organisation needs no names", [](TRegDataFields& f) { f.INN = u"5001234560"_s; }, {}, {}},
        // The codes in the form the schemas give them, told in a sentence with what was typed.
        {"INN of eleven digits", [](TRegDataFields& f) { f.INN = u"50012345601"_s; }, u"Проверка ИНН"_s,
            kInnRule + u"50012345601»"_s},
        {"INN starting 00", [](TRegDataFields& f) { f.INN = u"0012345678"_s; }, u"Проверка ИНН"_s,
            kInnRule + u"0012345678»"_s},
        {"INN with a blank", [](TRegDataFields& f) { f.INN = u"5001234560 "_s; }, u"Проверка ИНН"_s,
            kInnRule + u"5001234560 »"_s},
        {"KPP of eight digits", [](TRegDataFields& f) { f.KPP = u"77010100"_s; }, u"Проверка КПП"_s,
            kKppRule + u"77010100»"_s},
        {"KPP with small letters", [](TRegDataFields& f) { f.KPP = u"7701ab001"_s; }, u"Проверка КПП"_s,
            kKppRule + u"7701ab001»"_s},
        {"KPP with capitals where the schema allows them", [](TRegDataFields& f) { f.KPP = u"7701AB001"_s; }, {}, {}},
        {"INN before KPP",
            [](TRegDataFields& f) {
                // Both codes are wrong and only the INN's sentence is expected. The text ends with
                // what was typed, 12, and the closing quote mark belonging to the one that
                // kInnRule opens.
                f.INN = u"12"_s;
                f.KPP = u"1"_s;
            },
            u"Проверка ИНН"_s, kInnRule + u"12»"_s},
        {"bad address before the codes",
            [](TRegDataFields& f) {
                f.KPP = u"1"_s;
                f.region_id.clear();
            },
            u"Проверка адреса"_s, u"Заполните Адрес РФ\\ФИАС или иностранный адрес"_s},
    };
    // The whole table holds in both windows, so a rule changed for one of them alone fails here.
    // The form and the refusal are new in each pass, because CheckRegData can change the form and
    // an accepted case expects an empty refusal.
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act}) {
        for (const auto& c : cases) {
            TRegDataFields f = validForm();
            c.change(f);
            TRegDataRefusal refusal;
            EXPECT_EQ(CheckRegData(f, refusal, variant), c.title.isEmpty()) << c.name;
            EXPECT_EQ(refusal.title, c.title) << c.name;
            EXPECT_EQ(refusal.text, c.text) << c.name;
        }
    }
    // The TORG-12 and act window's other kinds, chosen in its list.
    const struct
    {
        const char* name;
        TPartyKind kind;
        // The columns go by position: INN, surname, organisation, country, then the expected title
        // and text. A person without an INN passes where an entrepreneur without one is refused;
        // but a person's INN, once given, needs 12 digits, so the ten of 5001007322 are refused.
        QString inn, surname, organisation, country;
        QString title;
        QString text;
    } kinds[] = {
        {"entrepreneur without an INN", TPartyKind::Entrepreneur, {}, u"Петров"_s, {}, {}, u"Проверка ИП"_s,
            u"Заполните поле \"ИНН\" индивидуального предпринимателя (12 цифр)"_s},
        {"person without an INN", TPartyKind::Person, {}, u"Сидорова"_s, {}, {}, {}, {}},
        {"person with an organisation's INN", TPartyKind::Person, u"5001007322"_s, u"Сидорова"_s, {}, {},
            u"Проверка физического лица"_s, u"Заполните поле \"ИНН\" физического лица (12 цифр)"_s},
        {"person without surname", TPartyKind::Person, u"500100732259"_s, {}, {}, {}, u"Проверка физического лица"_s,
            u"Заполните поле \"Фамилия\" физического лица"_s},
        {"foreign organisation", TPartyKind::Foreign, {}, {}, u"Baltic Trade SIA"_s, u"Латвия"_s, {}, {}},
        {"foreign organisation without its country", TPartyKind::Foreign, {}, {}, u"Baltic Trade SIA"_s, {},
            u"Проверка иностранной организации"_s, u"Заполните поле \"Страна\" иностранной организации"_s},
        {"foreign organisation without its name", TPartyKind::Foreign, {}, {}, {}, u"Латвия"_s,
            u"Проверка иностранной организации"_s,
            u"Заполните поле \"Наименование организации\" иностранной организации"_s},
    };
    for (const auto& c : kinds) {
        TRegDataFields f = validForm();
        f.Kind = c.kind;
        f.INN = c.inn;
        f.Surname = c.surname;
        // Filled for the entrepreneur and the person, so that a refusal about the INN or the
        // surname cannot come from a missing first name. The address is the region of validForm,
        // which a foreign organisation may stand on as well.
        f.FirstName = c.kind == TPartyKind::Foreign ? QString() : u"Анна"_s;
        f.OrganizationName = c.organisation;
        f.Country = c.country;
        TRegDataRefusal refusal;
        EXPECT_EQ(CheckRegData(f, refusal, TPartyVariant::Torg12Act), c.title.isEmpty()) << c.name;
        EXPECT_EQ(refusal.title, c.title) << c.name;
        EXPECT_EQ(refusal.text, c.text) << c.name;
    }
    TRegDataFields f = validForm();
    // CheckRegData also writes into the form it checks: a one-digit region is padded to two, 7
    // becoming 07. The form after a passed check is therefore not always the one that was typed.
    f.region_id = u"7"_s;
    TRegDataRefusal refusal;
    EXPECT_TRUE(CheckRegData(f, refusal, TPartyVariant::Utd2020));
    EXPECT_EQ(f.region_id, u"07"_s);
}

TEST(PartyRequisites, DialogRoundTripInBothVariants)
{
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act}) {
        TSCHFDOPPR_User party;
        // СвГосРегИП has no counterpart among the fields typed below, so the marker shows whether
        // writing the form back keeps it. The region is stored as 5 to see FillFormData pad it to
        // 05 on the way in, just as FillDataFromForm pads 7 to 07 on the way out.
        party.ИдСв.СвИП.СвГосРегИП = u"kept"_s;
        party.ИдСв.СвИП.ФИО = {u"Иванов"_s, u"Иван"_s, u"Иванович"_s};
        party.Адрес.КодРегион = u"5"_s;
        TRegDataFields f = FillFormData(party, variant);
        EXPECT_EQ(f.region_id, u"05"_s);
        // Typed as the user typed it: nothing is trimmed.
        f.OrganizationName = u" ООО Лес "_s;
        // Twelve digits decide the kind, whatever name and KPP are typed beside them: the INN and
        // the names go to СвИП, СвЮЛУч stays empty, and the typed name and KPP are dropped.
        // FillDataFromForm changes the form too, so f.OrganizationName reads "ИП" afterwards.
        f.INN = u"500100732259"_s;
        f.KPP = u"500101001"_s;
        f.region_id = u"7"_s;
        f.street = u" Ленина "_s;
        f.Surname = u"Петров"_s;
        f.FirstName = u"Пётр"_s;
        // The form was loaded with Иванович. The expected name has an empty third part, so an
        // emptied field must overwrite the stored patronymic and not leave it in place.
        f.Patronymic.clear();
        FillDataFromForm(f, party, variant);
        EXPECT_EQ(party.Адрес.КодРегион, u"07"_s);
        EXPECT_EQ(party.Адрес.Улица, u" Ленина "_s);
        EXPECT_EQ(party.ИдСв.СвИП.СвГосРегИП, u"kept"_s);
        // A 12-digit INN is an entrepreneur's in both windows, with the names typed in the dialog.
        EXPECT_EQ(party.ИдСв.СвЮЛУч, TOrganizationSimpleInfo());
        EXPECT_EQ(party.ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
        EXPECT_EQ(party.ИдСв.СвИП.ФИО, (TPersonFullName {u"Петров"_s, u"Пётр"_s, {}}));
        EXPECT_EQ(f.OrganizationName, u"ИП"_s);
        // Shown again: the entrepreneur as "ИП" with his personal INN and names.
        const TRegDataFields again = FillFormData(party, variant);
        EXPECT_EQ(again.OrganizationName, u"ИП"_s);
        EXPECT_EQ(again.INN, u"500100732259"_s);
        EXPECT_TRUE(again.KPP.isEmpty());
        EXPECT_EQ(again.Surname, u"Петров"_s);
        EXPECT_EQ(again.Kind, TPartyKind::Entrepreneur);
    }
}

// Each kind the TORG-12 and act window's list offers is kept in its own block, the others emptied, and
// shows again as it was typed; a 12-digit INN typed for an organisation makes an entrepreneur.
TEST(PartyRequisites, EveryKindOfTheWaybillAndActWindow)
{
    TSCHFDOPPR_User start;
    // All four identity blocks are filled at once, so that a block left uncleared is seen. The
    // stored values differ from the ones typed in the cases, for instance INN 5001234560 against
    // 5001234561, so an old value cannot pass for a new one.
    start.ИдСв.СвЮЛУч = {u"ООО Лес"_s, u"5001234560"_s, u"500101001"_s};
    start.ИдСв.СвИП = {u"500100732259"_s, u"ОГРНИП 304500100000011"_s, {}, {u"Иванов"_s, u"Иван"_s, {}}};
    start.ИдСв.СвФЛУчастФХЖ.ФИО.Фамилия = u"Старый"_s;
    start.ИдСв.СвЮлНеУч = {u"Old Ltd"_s, u"kept"_s, u"Литва"_s};
    const struct
    {
        // typedKind is what the user picks and kind is what comes out. They differ in one row: an
        // organisation with the twelve digits 500100732260 ends as an entrepreneur, shown as "ИП
        // Петров Пётр" without a KPP.
        TPartyKind typedKind;
        QString name, inn, kpp, surname, country;
        TPartyKind kind;
        TPartyShown shown;
    } cases[] = {
        {TPartyKind::Organisation, u"ООО Поле"_s, u"5001234561"_s, u"500101001"_s, {}, {}, TPartyKind::Organisation,
            {u"ООО Поле"_s, u"5001234561"_s, u"500101001"_s}},
        {TPartyKind::Organisation, u"ООО Поле"_s, u"500100732260"_s, {}, u"Петров"_s, {}, TPartyKind::Entrepreneur,
            {u"ИП Петров Пётр"_s, u"500100732260"_s, {}}},
        {TPartyKind::Person, {}, u"500100732261"_s, {}, u"Сидорова"_s, {}, TPartyKind::Person,
            {u"Сидорова Пётр"_s, u"500100732261"_s, {}}},
        {TPartyKind::Foreign, u"Baltic Trade SIA"_s, {}, {}, {}, u"Латвия"_s, TPartyKind::Foreign,
            {u"Baltic Trade SIA"_s, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.name.toStdString());
        // Each case needs its own copy of the full party; blocks emptied by one case would
        // otherwise be empty already for the next and prove nothing.
        TSCHFDOPPR_User party = start;
        TRegDataFields f = FillFormData(party, TPartyVariant::Torg12Act);
        f.Kind = c.typedKind;
        f.OrganizationName = c.name;
        f.INN = c.inn;
        f.KPP = c.kpp;
        f.Surname = c.surname;
        // Typed for every kind, also for the two organisations. Their expected shown names do not
        // contain it, so a personal name must not leak into them.
        f.FirstName = u"Пётр"_s;
        f.Country = c.country;
        FillDataFromForm(f, party, TPartyVariant::Torg12Act);
        // FillDataFromForm settles the kind and writes it back to the form; PartyKindOf has to
        // find the same kind from the party's blocks alone.
        EXPECT_EQ(f.Kind, c.kind);
        EXPECT_EQ(PartyKindOf(party), c.kind);
        EXPECT_EQ(ShownParty(party, TPartyVariant::Torg12Act), c.shown);
        const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
        // One identifying field stands for each block. It is filled in the block of the resulting
        // kind and empty in the other three, so the party can be read as one kind and no other.
        EXPECT_EQ(id.СвЮЛУч.ИННЮЛ.isEmpty(), c.kind != TPartyKind::Organisation);
        EXPECT_EQ(id.СвИП.ИННФЛ.isEmpty(), c.kind != TPartyKind::Entrepreneur);
        EXPECT_EQ(id.СвФЛУчастФХЖ.ФИО.Фамилия.isEmpty(), c.kind != TPartyKind::Person);
        EXPECT_EQ(id.СвЮлНеУч.НаимОрг.isEmpty(), c.kind != TPartyKind::Foreign);
        // What the kind keeps that the dialog does not show.
        if (c.kind == TPartyKind::Entrepreneur) {
            EXPECT_EQ(id.СвИП.СвГосРегИП, u"ОГРНИП 304500100000011"_s);
        }
        if (c.kind == TPartyKind::Foreign) {
            EXPECT_EQ(id.СвЮлНеУч.ИныеСвед, u"kept"_s);
        }
        const TRegDataFields again = FillFormData(party, TPartyVariant::Torg12Act);
        EXPECT_EQ(again.Kind, c.kind);
        EXPECT_EQ(again.INN, c.inn);
        // The typed values also serve where they are empty: the person's row has no country and
        // the first organisation's no surname, so nothing stored in start may come back through
        // FillFormData.
        EXPECT_EQ(again.Country, c.country);
        EXPECT_EQ(again.Surname, c.surname);
    }
}

// An entrepreneur buyer replaced by an organisation in the dialog stays replaced through every later
// opening and "Применить".
TEST(PartyRequisites, EntrepreneurReplacedByAnOrganisationDoesNotComeBack)
{
    TSCHFDOPPR_User party;
    party.ИдСв.СвИП.ИННФЛ = u"500100732259"_s;
    party.ИдСв.СвИП.ФИО = {u"Иванов"_s, u"Иван"_s, u"Иванович"_s};
    party.Адрес.КодРегион = u"50"_s;
    TRegDataFields f = FillFormData(party, TPartyVariant::Utd2020);
    // Makes sure the form opens on the entrepreneur. Without this the later assertions could hold
    // for a party that never was one.
    ASSERT_EQ(f.INN, u"500100732259"_s);
    f.OrganizationName = u"ООО Лес"_s;
    f.INN = u"5001234560"_s;
    f.KPP = u"500101001"_s;
    // The first pass applies the typed form. The second applies a form loaded from the changed
    // party, because f is refilled at the end of the loop: anything left in СвИП would enter the
    // form there and return with the second apply.
    for (int apply = 0; apply < 2; ++apply) {
        SCOPED_TRACE(apply);
        FillDataFromForm(f, party, TPartyVariant::Utd2020);
        EXPECT_TRUE(party.ИдСв.СвИП.ИННФЛ.isEmpty());
        EXPECT_TRUE(party.ИдСв.СвИП.ФИО.Фамилия.isEmpty());
        EXPECT_EQ(party.ИдСв.СвЮЛУч, (TOrganizationSimpleInfo {u"ООО Лес"_s, u"5001234560"_s, u"500101001"_s}));
        EXPECT_EQ(
            ShownParty(party, TPartyVariant::Utd2020), (TPartyShown {u"ООО Лес"_s, u"5001234560"_s, u"500101001"_s}));
        f = FillFormData(party, TPartyVariant::Utd2020);
        EXPECT_EQ(f.OrganizationName, u"ООО Лес"_s);
        EXPECT_EQ(f.INN, u"5001234560"_s);
    }
}

TEST(PartyRequisites, FoundParticipantInBothVariants)
{
    // The surname is followed by two blanks, and the name must still split into three parts. The
    // record also brings an organisation's name and a KPP, which are left out because the INN has
    // twelve digits.
    const TSelectedUser ip = found(u"500100732259"_s, u"Петров  Пётр Петрович"_s);
    TSCHFDOPPR_User utd;
    utd.СтруктПодр = u"kept"_s;
    SetInfoSCHFDOPPR_User(ip, utd);
    EXPECT_EQ(utd.ИдСв.СвЮЛУч, TOrganizationSimpleInfo());
    EXPECT_EQ(utd.ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
    EXPECT_EQ(utd.ИдСв.СвИП.ФИО, (TPersonFullName {u"Петров"_s, u"Пётр"_s, u"Петрович"_s}));
    EXPECT_EQ(utd.СтруктПодр, u"kept"_s);
    EXPECT_EQ(utd.Адрес.Улица, u"Тверская"_s);
    EXPECT_TRUE(utd.Адрес.КодГАР.isEmpty());
    // Both windows show him as the file names him.
    for (const TPartyVariant variant : {TPartyVariant::Utd2020, TPartyVariant::Torg12Act})
        EXPECT_EQ(ShownParty(utd, variant), (TPartyShown {u"ИП Петров Пётр Петрович"_s, u"500100732259"_s, {}}));

    // An organisation stays one.
    TSCHFDOPPR_User org;
    SetInfoSCHFDOPPR_User(found(u"7701000000"_s, {}), org);
    EXPECT_EQ(org.ИдСв.СвЮЛУч.ИННЮЛ, u"7701000000"_s);

    // A participant found in place of another replaces its identity whole: no entrepreneur stays behind an
    // organisation, no organisation behind an entrepreneur, no private person or foreign one behind either.
    TSCHFDOPPR_User replaced = utd;
    // The copy is an entrepreneur already; the foreign organisation and the private person added
    // here give the found organisation three blocks to empty. They are compared with default-built
    // values, so any single field left behind fails, not just an INN.
    replaced.ИдСв.СвЮлНеУч = {u"Foreign Ltd"_s, {}, u"Латвия"_s};
    replaced.ИдСв.СвФЛУчастФХЖ.ФИО.Фамилия = u"Сидорова"_s;
    SetInfoSCHFDOPPR_User(found(u"7701000000"_s, {}), replaced);
    EXPECT_EQ(replaced.ИдСв.СвИП, TIndividualEntrepreneur());
    EXPECT_EQ(replaced.ИдСв.СвЮлНеУч, TOrganizationINO());
    EXPECT_EQ(replaced.ИдСв.СвФЛУчастФХЖ, TIndividualParticipant());
    EXPECT_EQ(replaced.ИдСв.СвЮЛУч.ИННЮЛ, u"7701000000"_s);
    TSCHFDOPPR_User entrepreneur = org;
    SetInfoSCHFDOPPR_User(ip, entrepreneur);
    EXPECT_EQ(entrepreneur.ИдСв.СвЮЛУч, TOrganizationSimpleInfo());
    EXPECT_EQ(entrepreneur.ИдСв.СвИП.ИННФЛ, u"500100732259"_s);
}

TEST(PartyRequisites, NameSplit)
{
    const struct
    {
        QString text;
        QStringList parts;
        // The value GetFIO returns: whether the text gave at least two parts, an empty one
        // counting too. With three blanks, the one pass turns a pair into a single blank and
        // leaves two, the split gives Петров, an empty part, Пётр and Петрович, and the fourth
        // part is dropped.
        bool two;
    } cases[] = {
        {u"Петров Пётр Петрович"_s, {u"Петров"_s, u"Пётр"_s, u"Петрович"_s}, true},
        {u" Петров  Пётр "_s, {u"Петров"_s, u"Пётр"_s, {}}, true},
        {u"Петров"_s, {u"Петров"_s, {}, {}}, false},
        // Three blanks leave an empty part after the one pass.
        {u"Петров   Пётр Петрович"_s, {u"Петров"_s, {}, u"Пётр"_s}, true},
        {u"А Б В Г"_s, {u"А"_s, u"Б"_s, u"В"_s}, true},
    };
    for (const auto& c : cases) {
        QString s, f, p;
        EXPECT_EQ(GetFIO(c.text, s, f, p), c.two) << c.text.toStdString();
        EXPECT_EQ((QStringList {s, f, p}), c.parts) << c.text.toStdString();
    }
}

TEST(PartyRequisites, SellerFromTheOwnParticipantsDetails)
{
    // A table in memory with a few columns. They must be defined before CreateDataSet, and the
    // values set between Append and Post make the record that is then read as the current one. KPP
    // and Bank_Info exist but stay unset, unlike the street, which has no column at all.
    ClientDataSet details;
    for (const char16_t* name : {u"Organization", u"INN", u"KPP", u"City", u"Region_ID", u"Bank_Info"})
        details.AddFieldDef(QString::fromUtf16(name), FieldType::String, 100);
    details.CreateDataSet();
    details.Append();
    details.FieldByName(u"Organization"_s).SetAsString(u"ООО Свои"_s);
    details.FieldByName(u"INN"_s).SetAsString(u"7701000000"_s);
    details.FieldByName(u"City"_s).SetAsString(u"Москва"_s);
    details.FieldByName(u"Region_ID"_s).SetAsString(u"77"_s);
    details.Post();
    TSCHFDOPPR_User seller;
    seller.Адрес.Улица = u"старая"_s; // the table has no street: emptied
    seller.СтруктПодр = u"kept"_s;
    SetInfoSCHFDOPPR_UserFrom2VQClients(details, seller);
    EXPECT_EQ(seller.ИдСв.СвЮЛУч.НаимОрг, u"ООО Свои"_s);
    EXPECT_EQ(seller.Адрес.Город, u"Москва"_s);
    EXPECT_TRUE(seller.Адрес.Улица.isEmpty());
    EXPECT_EQ(seller.СтруктПодр, u"kept"_s);
}

// An INN whose control digits do not agree is asked about once the checks have passed, in both windows and
// for every kind that carries one; a foreign organisation's INN field is not his and is not looked at.
TEST(PartyRequisites, InnWithWrongControlDigitsIsAskedAbout)
{
    // The exact question, with %1 for the INN of the case. An empty string from InnControlQuestion
    // means that there is nothing to ask.
    const QString question = u"Контрольные цифры ИНН «%1» не сходятся с остальными цифрами: в номере, скорее всего, "
                             u"опечатка.\r\nНажмите «OK», чтобы применить реквизиты с этим ИНН, или «Отмена», чтобы "
                             u"исправить его."_s;
    const struct
    {
        const char* name;
        TPartyVariant variant;
        TPartyKind kind;
        // The first nine of ten digits are multiplied by 2, 4, 10, 3, 5, 9, 4, 6, 8 and summed:
        // 7707083893 gives 267, which leaves 3 on division by 11, its last digit. In 7707083993
        // the eighth digit is 9 instead of 8, the sum 273 leaves 9, and the user is asked. Of
        // twelve digits the last two are control digits: 500100732259 gives 148 and 141, leaving 5
        // and 9.
        QString inn;
        bool asked;
    } cases[] = {
        {"organisation", TPartyVariant::Utd2020, TPartyKind::Organisation, u"7707083893"_s, false},
        {"organisation, one digit slipped", TPartyVariant::Utd2020, TPartyKind::Organisation, u"7707083993"_s, true},
        {"entrepreneur", TPartyVariant::Utd2020, TPartyKind::Entrepreneur, u"500100732259"_s, false},
        {"entrepreneur, last digit slipped", TPartyVariant::Utd2020, TPartyKind::Entrepreneur, u"500100732250"_s, true},
        {"no INN", TPartyVariant::Utd2020, TPartyKind::Organisation, QString(), false},
        {"waybill organisation slipped", TPartyVariant::Torg12Act, TPartyKind::Organisation, u"7707083894"_s, true},
        {"waybill entrepreneur slipped", TPartyVariant::Torg12Act, TPartyKind::Entrepreneur, u"500100732269"_s, true},
        {"private person slipped", TPartyVariant::Torg12Act, TPartyKind::Person, u"500100732258"_s, true},
        {"private person", TPartyVariant::Torg12Act, TPartyKind::Person, u"500100732259"_s, false},
        {"foreign organisation keeps the found INN", TPartyVariant::Torg12Act, TPartyKind::Foreign, u"7707083894"_s,
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRegDataFields f = validForm();
        f.Kind = c.kind;
        f.INN = c.inn;
        f.OrganizationName = u"ООО \"Ромашка\""_s;
        // The names serve the entrepreneur and the person, the country the foreign organisation.
        // They are filled for all kinds so that the check below passes in each case and the
        // question is reached.
        f.Surname = u"Петров"_s;
        f.FirstName = u"Пётр"_s;
        f.Country = u"Германия"_s;
        TRegDataRefusal refusal;
        // CheckRegData looks at the form of the number and lets wrong control digits through. The
        // first test relies on that too: 5001234560 passes there although its sum, 144, leaves 1
        // on division by 11 and its last digit is 0.
        ASSERT_TRUE(CheckRegData(f, refusal, c.variant)) << qPrintable(refusal.text);
        EXPECT_EQ(InnControlQuestion(f, c.variant), c.asked ? question.arg(c.inn) : QString());
    }
}

// The dialog names the address the file gets for the party its texts make, and the filled ones it leaves out.
TEST(PartyRequisites, DialogSaysWhichAddressTheFileGets)
{
    const QString gar = u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s;
    const struct
    {
        const char* name;
        TPartyVariant variant;
        TPartyKind kind;
        // Three possible addresses, each filled or empty. For an organisation or an entrepreneur
        // the region wins. For a foreign organisation the country code wins, and without one the
        // region is taken before the GAR code. Filled addresses that were not chosen are listed
        // after the semicolon.
        QString region, country, gar;
        QString said;
    } cases[] = {
        {"russian only", TPartyVariant::Utd2020, TPartyKind::Organisation, u"77"_s, {}, {},
            u"В документ попадёт адрес РФ"_s},
        {"russian organisation with both", TPartyVariant::Utd2020, TPartyKind::Organisation, u"77"_s, u"276"_s, {},
            u"В документ попадёт адрес РФ; не попадёт иностранный адрес"_s},
        {"abroad only", TPartyVariant::Utd2020, TPartyKind::Organisation, {}, u"276"_s, {},
            u"В документ попадёт иностранный адрес"_s},
        {"gar only", TPartyVariant::Torg12Act, TPartyKind::Organisation, {}, {}, gar,
            u"В документ попадёт адрес в ФИАС"_s},
        {"foreign organisation over a russian participant", TPartyVariant::Torg12Act, TPartyKind::Foreign, u"77"_s,
            u"276"_s, {}, u"В документ попадёт иностранный адрес; не попадёт адрес РФ"_s},
        {"foreign organisation with a russian address only", TPartyVariant::Torg12Act, TPartyKind::Foreign, u"77"_s, {},
            gar, u"В документ попадёт адрес РФ; не попадёт адрес в ФИАС"_s},
        {"entrepreneur with all three", TPartyVariant::Torg12Act, TPartyKind::Entrepreneur, u"77"_s, u"276"_s, gar,
            u"В документ попадёт адрес РФ; не попадёт иностранный адрес, адрес в ФИАС"_s},
        {"none", TPartyVariant::Torg12Act, TPartyKind::Organisation, {}, {}, {},
            u"В документ адрес не попадёт: заполните Адрес РФ\\ФИАС или иностранный адрес"_s},
        {"country code too short", TPartyVariant::Torg12Act, TPartyKind::Foreign, {}, u"27"_s, {},
            u"В документ адрес не попадёт: заполните Адрес РФ\\ФИАС или иностранный адрес"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare form and not validForm, whose region would count as a Russian address in the rows
        // that have none.
        TRegDataFields f;
        f.Kind = c.kind;
        f.OrganizationName = u"Filiale GmbH"_s;
        // The length of the INN has to agree with the kind, since twelve digits given for an
        // organisation would make the party an entrepreneur.
        f.INN = c.kind == TPartyKind::Entrepreneur ? u"500100732259"_s : u"7707083893"_s;
        f.Country = u"Германия"_s;
        f.region_id = c.region;
        f.INO_CodeCountry = c.country;
        // Set in every row, also where the country code is empty or 27. The text alone does not
        // count as an address abroad, so it is neither chosen nor listed as left out.
        f.INO_Address = u"Berlin"_s;
        f.CodeGAR = c.gar;
        EXPECT_EQ(WrittenAddressText(f, c.variant), c.said);
    }
}
