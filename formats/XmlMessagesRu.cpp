/*
 * Turns an English libxml2 message into Russian. MessageRu cuts the places at the head off and has
 * them translated apart, gives a refused date or time pattern a wording of its own, and otherwise
 * takes the first table form that fits the rest. The matching expressions are derived from the
 * printf-style formats in the table, so one row holds both what to recognise and the Russian with
 * its numbered arguments. Expressions are built once, on first use, and kept in function-local
 * statics. A text that no form fits stays in English behind the places that were translated.
 */
#include "XmlMessagesRu.h"

#include "FnsXml.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace FnsXml {

namespace {

// A message starts with the element (and attribute) it is about; the location is put into Russian
// apart, so each form below is written once for every place it can stand.
//
// Forms whose wording overlaps keep the longer one first: the first form that matches the whole
// message is taken.
constexpr MessageForm kForms[] = {
    // ---- the schema validator: content models ---------------------------------------------------------
    {u"This element is not expected. Expected is one of ( %s ).",
        u"элемент здесь не ожидается, ожидается один из ( %1 )"},
    {u"This element is not expected. Expected is ( %s ).", u"элемент здесь не ожидается, ожидается ( %1 )"},
    {u"This element is not expected.", u"элемент здесь не ожидается"},
    {u"Missing child element(s). Expected is one of ( %s ).",
        u"не хватает дочерних элементов, ожидается один из ( %1 )"},
    {u"Missing child element(s). Expected is ( %s ).", u"не хватает дочерних элементов, ожидается ( %1 )"},
    {u"Missing child element(s).", u"не хватает дочерних элементов"},
    {u"Element content is not allowed, because the content type is empty.",
        u"вложенные элементы не допускаются: элемент должен быть пустым"},
    {u"Element content is not allowed, because the content type is a simple type definition.",
        u"вложенные элементы не допускаются: содержимое элемента — значение простого типа"},
    {u"Element content is not allowed, because the type definition is simple.",
        u"вложенные элементы не допускаются: тип элемента простой"},
    {u"Character content is not allowed, because the content type is empty.", u"элемент должен быть пустым"},
    {u"Character content other than whitespace is not allowed because the content type is 'element-only'.",
        u"текст внутри элемента не допускается, только вложенные элементы"},
    {u"Neither character nor element content is allowed, because the element was 'nilled'.",
        u"элемент помечен пустым (xsi:nil): ни текст, ни вложенные элементы не допускаются"},
    {u"Neither character nor element content is allowed because the element is 'nilled'.",
        u"элемент помечен пустым (xsi:nil): ни текст, ни вложенные элементы не допускаются"},
    {u"The content must not contain element nodes since there is a fixed value constraint.",
        u"вложенные элементы не допускаются: у элемента фиксированное значение"},

    // ---- the schema validator: declarations -------------------------------------------------------------
    {u"No matching global declaration available for the validation root.",
        u"схема не описывает корневой элемент документа"},
    {u"No matching declaration available.", u"схема не описывает этот элемент"},
    {u"The element declaration is abstract.", u"элемент объявлен в схеме абстрактным и не может стоять в документе"},
    {u"The type definition is absent.", u"в схеме нет определения типа этого элемента"},
    {u"The type definition is abstract.", u"тип элемента объявлен в схеме абстрактным"},
    {u"The element is not 'nillable'.", u"элемент не может быть помечен пустым (xsi:nil)"},
    {u"The element cannot be 'nilled' because there is a fixed value constraint defined for it.",
        u"элемент не может быть помечен пустым (xsi:nil): у него фиксированное значение"},
    {u"No matching global attribute declaration available, but demanded by the strict wildcard.",
        u"схема не объявляет этот атрибут, а строгая подстановка требует объявления"},
    {u"No matching global element declaration available, but demanded by the strict wildcard.",
        u"схема не объявляет этот элемент, а строгая подстановка требует объявления"},
    {u"For a string to be a valid default, the type definition must be a simple type or a complex type with "
     u"simple content or mixed content and a particle emptiable.",
        u"значение по умолчанию допустимо только у простого типа или у сложного типа с простым либо смешанным "
        u"содержимым, которое может быть пустым"},
    {u"The document has no document element.", u"в документе нет корневого элемента"},
    {u"The QName value '%s' has no corresponding namespace declaration in scope.",
        u"для имени '%1' не объявлено пространство имён"},
    {u"The QName value '%s' of the xsi:type attribute does not resolve to a type definition.",
        u"тип '%1', названный в атрибуте xsi:type, в схеме не определён"},
    {u"The type definition '%s', specified by xsi:type, is blocked or not validly derived from the type "
     u"definition of the element declaration.",
        u"тип '%1', названный в атрибуте xsi:type, запрещён или не выводится из типа, объявленного для элемента"},
    {u"The document at location '%s' could not be acquired.", u"не удалось получить документ схемы '%1'"},
    {u"The value must consist of tuples: the target namespace name and the document's URI.",
        u"значение должно состоять из пар: пространство имён и адрес документа схемы"},

    // ---- the schema validator: attributes and values ----------------------------------------------------
    {u"The attribute '%s' is required but missing.", u"Обязательный атрибут '%1' отсутствует"},
    {u"The attribute '%s' is not allowed.", u"Атрибут '%1' не допускается схемой"},
    {u"The value '%s' does not match the fixed value constraint '%s'.",
        u"значение '%1' не совпадает с фиксированным значением '%2'"},
    {u"The initial value '%s' does not match the fixed value constraint '%s'.",
        u"начальное значение '%1' не совпадает с фиксированным значением '%2'"},
    {u"The actual value '%s' does not match the fixed value constraint '%s'.",
        u"значение '%1' не совпадает с фиксированным значением '%2'"},
    {u"'%s' is not a valid value of the atomic type '%s'.", u"значение '%1' недопустимо для типа '%2'"},
    {u"'%s' is not a valid value of the local atomic type.", u"значение '%1' недопустимо для типа этого поля"},
    {u"'%s' is not a valid value of the list type '%s'.", u"значение '%1' недопустимо для типа-списка '%2'"},
    {u"'%s' is not a valid value of the local list type.", u"значение '%1' недопустимо для списка этого поля"},
    {u"'%s' is not a valid value of the union type '%s'.", u"значение '%1' недопустимо ни для одного из типов '%2'"},
    {u"'%s' is not a valid value of the local union type.",
        u"значение '%1' недопустимо ни для одного из типов этого поля"},
    {u"The character content is not a valid value of the atomic type '%s'.",
        u"текст элемента недопустим для типа '%1'"},
    {u"The character content is not a valid value of the local atomic type.",
        u"текст элемента недопустим для его типа"},
    {u"The character content is not a valid value of the list type '%s'.",
        u"текст элемента недопустим для типа-списка '%1'"},
    {u"The character content is not a valid value of the local list type.",
        u"текст элемента недопустим для его списка значений"},
    {u"The character content is not a valid value of the union type '%s'.",
        u"текст элемента недопустим ни для одного из типов '%1'"},
    {u"The character content is not a valid value of the local union type.",
        u"текст элемента недопустим ни для одного из его типов"},

    // ---- the schema validator: facets --------------------------------------------------------------------
    {u"[facet '%s'] The value '%s' has a length of '%s'; this differs from the allowed length of '%s'.",
        u"значение '%2': недопустимая длина %3, требуется %4"},
    {u"[facet '%s'] The value has a length of '%s'; this differs from the allowed length of '%s'.",
        u"недопустимая длина значения %2, требуется %3"},
    {u"[facet '%s'] The value '%s' has a length of '%s'; this underruns the allowed minimum length of '%s'.",
        u"значение '%2': недопустимая длина (меньше минимального значения) %3, \"минимальная длина\" %4"},
    {u"[facet '%s'] The value has a length of '%s'; this underruns the allowed minimum length of '%s'.",
        u"недопустимая длина значения (меньше минимального значения) %2, \"минимальная длина\" %3"},
    {u"[facet '%s'] The value '%s' has a length of '%s'; this exceeds the allowed maximum length of '%s'.",
        u"значение '%2': значение нарушает ограничение длины (%3), наибольшая длина %4"},
    {u"[facet '%s'] The value has a length of '%s'; this exceeds the allowed maximum length of '%s'.",
        u"значение нарушает ограничение длины (%2), наибольшая длина %3"},
    {u"[facet '%s'] The value '%s' is not an element of the set {%s}.",
        u"значение '%2' недопустимо, допустимые значения: %3"},
    {u"[facet '%s'] The value '%s' is not accepted by the pattern '%s'.",
        u"значение '%2': проверка по шаблону не удалась, шаблон '%3'"},
    {u"[facet '%s'] The value '%s' is less than the minimum value allowed ('%s').",
        u"значение '%2' меньше наименьшего допустимого ('%3')"},
    {u"[facet '%s'] The value '%s' is greater than the maximum value allowed ('%s').",
        u"значение '%2' больше наибольшего допустимого ('%3')"},
    {u"[facet '%s'] The value '%s' must be greater than '%s'.", u"значение '%2' должно быть больше '%3'"},
    {u"[facet '%s'] The value '%s' must be less than '%s'.", u"значение '%2' должно быть меньше '%3'"},
    {u"[facet '%s'] The value '%s' has more digits than are allowed ('%s').",
        u"в значении '%2' больше цифр, чем допускается (%3)"},
    {u"[facet '%s'] The value '%s' has more fractional digits than are allowed ('%s').",
        u"в значении '%2' больше цифр после запятой, чем допускается (%3)"},
    {u"[facet '%s'] The value '%s' is not facet-valid.", u"значение '%2' нарушает ограничение схемы '%1'"},
    {u"[facet '%s'] The value is not facet-valid.", u"значение нарушает ограничение схемы '%1'"},

    // ---- the schema validator: identity constraints ------------------------------------------------------
    {u"The XPath '%s' of a field of %s does evaluate to a node of non-simple type.",
        u"выражение XPath '%1' поля ограничения %2 указывает на узел не простого типа"},
    {u"Warning: No precomputed value available, the value was either invalid or something strange happened.",
        u"предупреждение: значение поля не вычислено, оно недопустимо"},
    {u"The XPath '%s' of a field of %s evaluates to a node-set with more than one member.",
        u"выражение XPath '%1' поля ограничения %2 указывает больше чем на один узел"},
    {u"Duplicate key-sequence %s in %s.", u"значение %1 повторяется, а ограничение %2 требует уникальности"},
    {u"Not all fields of %s evaluate to a node.", u"не все поля ограничения %1 указывают на узел"},
    {u"More than one match found for key-sequence %s of keyref '%s'.",
        u"значению %1 ссылки '%2' соответствует больше одного ключа"},
    {u"No match found for key-sequence %s of keyref '%s'.", u"значению %1 ссылки '%2' не соответствует ни один ключ"},

    // ---- loading the schema, its includes and imports -----------------------------------------------------
    {u"Failed to locate the main schema resource at '%s'.", u"не найден файл схемы '%1'"},
    {u"Failed to locate the main schema resource.", u"не найден файл схемы"},
    {u"The schema must not import/include/redefine itself.",
        u"схема не может импортировать, включать или переопределять саму себя"},
    {u"The schema document '%s' cannot be imported, since it was already included or redefined.",
        u"схему '%1' нельзя импортировать: она уже включена или переопределена"},
    {u"The schema document '%s' cannot be included or redefined, since it was already imported.",
        u"схему '%1' нельзя включить или переопределить: она уже импортирована"},
    {u"Skipping import of schema located at '%s' for the namespace '%s', since this namespace was already "
     u"imported with the schema located at '%s'.",
        u"схема '%1' пространства имён '%2' не импортируется: это пространство уже импортировано со схемой '%3'"},
    {u"Failed to parse the XML resource '%s'.", u"не удалось разобрать XML-файл '%1'"},
    {u"No information for parsing was provided with the given schema parser context.",
        u"не передано ничего, что можно разобрать как схему"},
    {u"The document '%s' has no document element.", u"в документе '%1' нет корневого элемента"},
    {u"The XML document '%s' is not a schema document.", u"XML-файл '%1' не является XSD-схемой"},
    {u"The value of the attribute 'namespace' must not match the target namespace '%s' of the importing schema.",
        u"атрибут 'namespace' не может совпадать с пространством имён '%1' импортирующей схемы"},
    {u"The attribute 'namespace' must be existent if the importing schema has no target namespace.",
        u"атрибут 'namespace' обязателен, когда у импортирующей схемы нет своего пространства имён"},
    {u"Failed to locate a schema at location '%s'. Skipping the import.", u"не найдена схема '%1', её импорт пропущен"},
    {u"The schema document '%s' cannot redefine itself.", u"схема '%1' не может переопределять саму себя"},
    {u"The schema document '%s' cannot include itself.", u"схема '%1' не может включать саму себя"},
    {u"Failed to load the document '%s' for inclusion.", u"не удалось загрузить включаемую схему '%1'"},
    {u"Failed to load the document '%s' for redefinition.", u"не удалось загрузить переопределяемую схему '%1'"},
    {u"The target namespace of the included/redefined schema '%s' has to be absent, since the "
     u"including/redefining schema has no target namespace.",
        u"у включаемой схемы '%1' не должно быть пространства имён: у включающей схемы его нет"},
    {u"The target namespace '%s' of the included/redefined schema '%s' differs from '%s' of the "
     u"including/redefining schema.",
        u"пространство имён '%1' включаемой схемы '%2' отличается от '%3' включающей схемы"},
    {u"The target namespace of the included/redefined schema '%s' has to be absent or the same as the "
     u"including/redefining schema's target namespace.",
        u"пространство имён включаемой схемы '%1' должно отсутствовать или совпадать с пространством "
        u"включающей схемы"},

    // ---- a schema that does not hold together: its content, attributes and references -------------------
    // Each starts with the place in the schema (the schema's element or the component), put into Russian
    // with the other places.
    {u"The content is not valid. Expected is %s.", u"недопустимое содержимое, ожидается %1"},
    {u"The content is not valid.", u"недопустимое содержимое"},
    {u"The attributes '%s' and '%s' are mutually exclusive.", u"атрибуты '%1' и '%2' не могут стоять вместе"},
    {u"The facet '%s' is not allowed on types derived from the type %s.",
        u"ограничение '%1' не допускается у типов, производных от типа %2"},
    {u"The facet '%s' is not allowed.", u"ограничение '%1' здесь не допускается"},
    {u"The QName value '%s' does not resolve to a(n) %s.", u"имя '%1' ни на что не указывает (ожидается %2)", true},
    {u"The value '%s' is not valid. Expected is '%s'.", u"значение '%1' недопустимо, ожидается '%2'"},
    {u"The character content is not valid. Expected is '%s'.", u"недопустимый текст элемента, ожидается '%1'"},
    {u"The character content is not valid.", u"недопустимый текст элемента"},
    {u"The value '%s' of simple type 'xs:QName' has no corresponding namespace declaration in scope.",
        u"для префикса имени '%1' (тип 'xs:QName') нет объявления пространства имён"},
    {u"Duplicate value '%s' of simple type 'xs:ID'.", u"значение '%1' типа 'xs:ID' повторяется"},
    {u"The value '%s' of simple type 'xs:ID' is not a valid 'xs:NCName'.",
        u"значение '%1' типа 'xs:ID' не является допустимым 'xs:NCName'"},
    {u"References from this schema to components in no namespace are not allowed, since not indicated by an "
     u"import statement.",
        u"ссылки на компоненты без пространства имён недопустимы: оно не импортировано"},
    {u"References from this schema to components in the namespace '%s' are not allowed, since not indicated by "
     u"an import statement.",
        u"ссылки на компоненты пространства имён '%1' недопустимы: оно не импортировано"},
    {u"Facet %s has no value", u"у ограничения %1 нет значения"},
    {u"Unknown facet type %s", u"неизвестное ограничение %1"},
    {u"Facet %s has unexpected child content", u"у ограничения %1 есть вложенные элементы, которых там быть не должно"},
    {u"The value must be greater than or equal to 1.", u"значение должно быть не меньше 1"},
    {u"The value must not be greater than the value of 'maxOccurs'.",
        u"значение не может быть больше значения 'maxOccurs'"},
    {u"Notation has no name", u"у нотации нет имени"},
    {u"The value of the attribute 'use' must be 'optional' if the attribute 'default' is present.",
        u"при атрибуте 'default' значение атрибута 'use' должно быть 'optional'"},
    {u"The target namespace must not match '%s'.", u"пространство имён не может быть '%1'"},
    {u"The value of the attribute must not match 'xmlns'.", u"значение атрибута не может быть 'xmlns'"},
    {u"Skipping attribute use prohibition, since it is pointless inside an <attributeGroup>.",
        u"запрет атрибута пропущен: внутри <attributeGroup> он ничего не значит"},
    {u"Skipping attribute use prohibition, since it is pointless when extending a type.",
        u"запрет атрибута пропущен: при расширении типа он ничего не значит"},
    {u"Skipping duplicate attribute use prohibition '%s'.", u"повторный запрет атрибута '%1' пропущен"},
    {u"Skipping pointless attribute use prohibition '%s', since a corresponding attribute use exists already in "
     u"the type definition.",
        u"запрет атрибута '%1' пропущен: в определении типа этот атрибут уже есть"},
    {u"The attribute 'type' and the <simpleType> child are mutually exclusive.",
        u"атрибут 'type' и вложенный <simpleType> не могут стоять вместе"},
    {u"The attribute 'type' and the <complexType> child are mutually exclusive.",
        u"атрибут 'type' и вложенный <complexType> не могут стоять вместе"},
    {u"The attribute 'itemType' and the <simpleType> child are mutually exclusive.",
        u"атрибут 'itemType' и вложенный <simpleType> не могут стоять вместе"},
    {u"The attribute 'base' and the <simpleType> child are mutually exclusive.",
        u"атрибут 'base' и вложенный <simpleType> не могут стоять вместе"},
    {u"Either the attribute 'memberTypes' or at least one <simpleType> child must be present.",
        u"нужен атрибут 'memberTypes' или хотя бы один вложенный <simpleType>"},
    {u"Either the attribute 'itemType' or the <simpleType> child must be present.",
        u"нужен атрибут 'itemType' или вложенный <simpleType>"},
    {u"Either the attribute 'base' or a <simpleType> child must be present.",
        u"нужен атрибут 'base' или вложенный <simpleType>"},
    {u"The redefining attribute group definition '%s' must not contain more than one reference to the redefined "
     u"definition.",
        u"переопределяющая группа атрибутов '%1' может ссылаться на переопределяемую не больше одного раза"},
    {u"The XPath expression of the selector is not valid.", u"недопустимое выражение XPath в 'selector'"},
    {u"The XPath expression '%s' could not be compiled.", u"выражение XPath '%1' не разбирается"},
    {u"A child element is missing.", u"не хватает вложенного элемента"},
    {u"Only the attributes 'minOccurs', 'maxOccurs' and 'id' are allowed in addition to 'ref'.",
        u"кроме 'ref' допускаются только атрибуты 'minOccurs', 'maxOccurs' и 'id'"},
    {u"Redefinition of built-in simple types is not supported.", u"встроенные простые типы переопределять нельзя"},
    {u"This is a redefinition, thus the <simpleType> must have a <restriction> child.",
        u"это переопределение, поэтому в <simpleType> должен быть <restriction>"},
    {u"This is a redefinition, thus the <complexType> must have a <restriction> or <extension> grand-child.",
        u"это переопределение, поэтому в <complexType> должен быть <restriction> или <extension>"},
    {u"This is a redefinition, but the QName value '%s' of the 'base' attribute does not match the type's "
     u"designation '%s'.",
        u"это переопределение, но имя '%1' в атрибуте 'base' не совпадает с именем типа '%2'"},
    {u"Invalid value for minOccurs (must be 0 or 1).", u"недопустимое значение 'minOccurs' (допускается 0 или 1)"},
    {u"Invalid value for maxOccurs (must be 0 or 1).", u"недопустимое значение 'maxOccurs' (допускается 0 или 1)"},
    {u"The redefining model group definition '%s' must not contain more than one reference to the redefined "
     u"definition.",
        u"переопределяющая группа '%1' может ссылаться на переопределяемую не больше одного раза"},
    {u"The redefining model group definition '%s' must not contain a reference to the redefined definition with "
     u"a maxOccurs/minOccurs other than 1.",
        u"переопределяющая группа '%1' может ссылаться на переопределяемую только с 'maxOccurs' и 'minOccurs', "
        u"равными 1"},

    // ---- a schema that does not hold together: what its parts are built of ---------------------------------
    {u"Failed to compile the content model.", u"не удалось построить модель содержимого"},
    {u"The content model is not determinist.",
        u"модель содержимого неоднозначна: по элементу нельзя понять, какой частью схемы он описан"},
    {u"The union of the wildcard is not expressible.", u"объединение подстановок не выражается"},
    {u"The intersection of the wildcard is not expressible.", u"пересечение подстановок не выражается"},
    {u"The 'optional' attribute use is inconsistent with the corresponding 'required' attribute use of the %s %s.",
        u"необязательный атрибут противоречит такому же обязательному (%1: %2)", true},
    {u"The attribute declaration's %s is not validly derived from the corresponding %s of the attribute "
     u"declaration in the %s %s.",
        u"в объявлении атрибута %1 не выводится из соответствующего (%2) объявления атрибута (%3: %4)", true},
    {u"The effective value constraint of the attribute use is inconsistent with its correspondent in the %s %s.",
        u"значение атрибута по умолчанию или постоянное противоречит соответствующему (%1: %2)", true},
    {u"Neither a matching attribute use, nor a matching wildcard exists in the %s %s.",
        u"нет ни такого атрибута, ни подходящей подстановки (%1: %2)", true},
    {u"A matching attribute use for the 'required' %s of the %s %s is missing.",
        u"нет атрибута, соответствующего обязательному (%1; %2: %3)", true},
    {u"The %s has an attribute wildcard, but the %s %s '%s' does not have one.",
        u"подстановка атрибутов есть здесь (%1), но нет в '%4' (%2: %3)", true},
    {u"The attribute wildcard is not a valid subset of the wildcard in the %s %s '%s'.",
        u"подстановка атрибутов не является частью подстановки в '%3' (%1: %2)", true},
    {u"The {process contents} of the attribute wildcard is weaker than the one in the %s %s '%s'.",
        u"проверка содержимого подстановки атрибутов слабее, чем в '%3' (%1: %2)", true},
    {u"The definition is circular.", u"определение ссылается само на себя"},
    {u"The union type definition is circular.", u"определение типа-объединения ссылается само на себя"},
    {u"The particle's {max occurs} must be 1, since the reference resolves to an 'all' model group.",
        u"'maxOccurs' должно быть 1: ссылка указывает на группу 'all'"},
    {u"No base type existent.", u"нет базового типа"},
    {u"The base type '%s' is not a simple type.", u"базовый тип '%1' не является простым"},
    {u"A type, derived by list or union, must have the simple ur-type definition as base type, not '%s'.",
        u"у типа-списка или типа-объединения базовым должен быть 'xs:anySimpleType', а не '%1'"},
    {u"The variety is absent.", u"не указан вид простого типа (атомарный, список или объединение)"},
    {u"The 'final' of its base type '%s' must not contain 'restriction'.",
        u"'final' базового типа '%1' не должен содержать 'restriction'"},
    {u"The base type '%s' is not an atomic simple type.", u"базовый тип '%1' не является атомарным простым типом"},
    {u"The final of its base type '%s' must not contain 'restriction'.",
        u"'final' базового типа '%1' не должен содержать 'restriction'"},
    {u"The item type '%s' does not have a variety of atomic or union.",
        u"тип элементов списка '%1' должен быть атомарным или объединением"},
    {u"The item type is a union type, but the member type '%s' of this item type is not atomic.",
        u"тип элементов списка — объединение, а входящий в него тип '%1' не атомарный"},
    {u"The final of its item type '%s' must not contain 'list'.",
        u"'final' типа элементов списка '%1' не должен содержать 'list'"},
    {u"The base type '%s' must be a list type.", u"базовый тип '%1' должен быть типом-списком"},
    {u"The 'final' of the base type '%s' must not contain 'restriction'.",
        u"'final' базового типа '%1' не должен содержать 'restriction'"},
    {u"The item type '%s' is not validly derived from the item type '%s' of the base type '%s'.",
        u"тип элементов списка '%1' не выводится из типа элементов '%2' базового типа '%3'"},
    {u"The member type '%s' is neither an atomic, nor a list type.",
        u"входящий в объединение тип '%1' не атомарный и не список"},
    {u"The 'final' of member type '%s' contains 'union'.",
        u"'final' входящего в объединение типа '%1' содержит 'union'"},
    {u"No facets allowed.", u"ограничения здесь не допускаются"},
    {u"The base type '%s' is not a union type.", u"базовый тип '%1' не является типом-объединением"},
    {u"The member type %s is not validly derived from its corresponding member type %s of the base type %s.",
        u"входящий в объединение тип %1 не выводится из соответствующего типа %2 базового типа %3"},
    {u"For a string to be a valid default, the type definition must be a simple type or a complex type with mixed "
     u"content and a particle emptiable.",
        u"значение по умолчанию допускается только у простого типа или у сложного со смешанным содержимым, "
        u"которое может быть пустым"},
    {u"If the base type is a simple type, the derivation method must be 'extension'.",
        u"от простого базового типа можно вывести тип только через 'extension'"},
    {u"Duplicate %s.", u"повторяется: %1", true},
    {u"There must not exist more than one attribute declaration of type 'xs:ID' (or derived from 'xs:ID'). The %s "
     u"violates this constraint.",
        u"у типа может быть только один атрибут типа 'xs:ID' (или производного от него), а здесь есть ещё: %1", true},
    {u"The 'final' of the base type definition contains 'extension'.", u"'final' базового типа содержит 'extension'"},
    {u"This type is missing a matching correspondent for its {base type}'s %s in its {attribute uses}.",
        u"у типа нет атрибута, который есть у базового типа: %1", true},
    {u"The base %s has an attribute wildcard, but this type is missing an attribute wildcard.",
        u"у базового типа есть подстановка атрибутов, а у этого нет (базовый: %1)", true},
    {u"The attribute wildcard is not a valid superset of the one in the base %s.",
        u"подстановка атрибутов не охватывает подстановку базового типа (базовый: %1)", true},
    {u"The content type must specify a particle.", u"в содержимом типа должна быть частица модели"},
    {u"The content type of both, the type and its base type, must either 'mixed' or 'element-only'.",
        u"содержимое и типа, и его базового типа должно быть либо 'mixed', либо 'element-only'"},
    {u"The content type must be the simple base type.", u"содержимым должен быть простой базовый тип"},
    {u"The base type must be a complex type.", u"базовый тип должен быть сложным"},
    {u"The 'final' of the base type definition contains 'restriction'.",
        u"'final' базового типа содержит 'restriction'"},
    {u"The {content type} %s is not validly derived from the base type's {content type} %s.",
        u"содержимое типа (%1) не выводится из содержимого базового типа (%2)", true},
    {u"The content type of the base type must be either a simple type or 'mixed' and an emptiable particle.",
        u"содержимое базового типа должно быть простым типом или 'mixed' и допускать пустоту"},
    {u"The content type of the base type must be either empty or 'mixed' (or 'elements-only') and an emptiable "
     u"particle.",
        u"содержимое базового типа должно быть пустым или 'mixed' (или 'elements-only') и допускать пустоту"},
    {u"If the content type is 'mixed', then the content type of the base type must also be 'mixed'.",
        u"при содержимом 'mixed' содержимое базового типа тоже должно быть 'mixed'"},
    {u"The type is not a valid restriction of its base type.", u"тип не является допустимым сужением базового типа"},
    {u"If using <complexContent>, the base type is expected to be a complex type. The base type '%s' is a simple "
     u"type.",
        u"при <complexContent> базовый тип должен быть сложным, а '%1' — простой"},
    {u"If using <simpleContent> and <restriction>, the base type must be a complex type. The base type '%s' is a "
     u"simple type.",
        u"при <simpleContent> и <restriction> базовый тип должен быть сложным, а '%1' — простой"},
    {u"A <simpleType> is expected among the children of <restriction>, if <simpleContent> is used and the base "
     u"type '%s' is a complex type.",
        u"при <simpleContent> и сложном базовом типе '%1' в <restriction> должен быть <simpleType>"},
    {u"If <simpleContent> and <restriction> is used, the base type must be a simple type or a complex type with "
     u"mixed content and particle emptiable. The base type '%s' is none of those.",
        u"при <simpleContent> и <restriction> базовый тип должен быть простым или сложным со смешанным "
        u"содержимым, которое может быть пустым, а '%1' не таков"},
    {u"If <simpleContent> and <extension> is used, the base type must be a simple type. The base type '%s' is a "
     u"complex type.",
        u"при <simpleContent> и <extension> базовый тип должен быть простым, а '%1' — сложный"},
    {u"It is an error for both '%s' and '%s' to be specified on the same type definition.",
        u"ограничения '%1' и '%2' не могут стоять в одном определении типа"},
    {u"The base type's facet is 'fixed', thus the value must not differ.",
        u"ограничение базового типа помечено 'fixed', значение менять нельзя"},
    {u"The type has an 'all' model group in its {content type} and thus cannot be derived from a non-empty type, "
     u"since this would produce a 'sequence' model group containing the 'all' model group; 'all' model groups "
     u"are not allowed to appear inside other model groups.",
        u"тип с группой 'all' нельзя выводить из непустого типа: группа 'all' оказалась бы внутри 'sequence', "
        u"а внутри других групп она не допускается"},
    {u"A type cannot be derived by extension from a type which has an 'all' model group in its {content type}, "
     u"since this would produce a 'sequence' model group containing the 'all' model group; 'all' model groups "
     u"are not allowed to appear inside other model groups.",
        u"тип с группой 'all' нельзя расширять: группа 'all' оказалась бы внутри 'sequence', а внутри других "
        u"групп она не допускается"},
    {u"The value '%s' of the facet does not validate against the base type '%s'.",
        u"значение ограничения '%1' недопустимо для базового типа '%2'"},
    {u"The value '%s' of the facet 'pattern' is not a valid regular expression.",
        u"значение '%1' ограничения 'pattern' не является допустимым регулярным выражением"},
    {u"The value '%s' of the facet '%s' is not a valid '%s'.",
        u"значение '%1' ограничения '%2' не является допустимым '%3'"},
    {u"The value '%s' of the facet 'whitespace' is not valid.", u"недопустимое значение '%1' ограничения 'whitespace'"},
    {u"Circular reference to the model group definition '%s' defined.", u"группа '%1' ссылается сама на себя"},
    {u"Circular reference to the attribute group '%s' defined.", u"группа атрибутов '%1' ссылается сама на себя"},
    {u"Value constraints are not allowed if the type definition is or is derived from xs:ID.",
        u"значение по умолчанию или постоянное не допускается у типа 'xs:ID' и производных от него"},
    {u"The value of the value constraint is not valid.", u"значение по умолчанию или постоянное недопустимо"},
    {u"Only global element declarations can have a substitution group affiliation.",
        u"'substitutionGroup' допускается только у глобального объявления элемента"},
    {u"The element declaration '%s' defines a circular substitution group to element declaration '%s'.",
        u"объявление элемента '%1' замыкает группу замены на объявление элемента '%2'"},
    {u"The type definition '%s' was either rejected by the substitution group affiliation '%s', or not validly "
     u"derived from its type definition '%s'.",
        u"тип '%1' отвергнут группой замены '%2' или не выводится из её типа '%3'"},
    {u"The type definition (or type definition's content type) is or is derived from ID; value constraints are "
     u"not allowed in conjunction with such a type definition.",
        u"тип (или его содержимое) — 'xs:ID' или производный от него: значение по умолчанию или постоянное не "
        u"допускается"},
    {u"In the content model of %s, there are multiple element declarations for '%s' with different type "
     u"definitions.",
        u"в модели содержимого (%1) элемент '%2' объявлен несколько раз с разными типами", true},
    {u"A model group definition is referenced, but it contains an 'all' model group, which cannot be contained by "
     u"model groups.",
        u"ссылка указывает на группу с 'all', а группа 'all' не может стоять внутри других групп"},
    {u"The attribute declaration has a 'fixed' value constraint , thus the attribute use must also have a 'fixed' "
     u"value constraint.",
        u"у объявления атрибута постоянное значение ('fixed'), значит, и здесь оно должно быть 'fixed'"},
    {u"The 'fixed' value constraint of the attribute use must match the attribute declaration's value constraint "
     u"'%s'.",
        u"постоянное значение ('fixed') должно совпадать со значением объявления атрибута '%1'"},
    {u"The keyref references a keyref.", u"ссылка на ключ указывает на другую ссылку на ключ"},
    {u"The cardinality of the keyref differs from the cardinality of the referenced key/unique '%s'.",
        u"число полей ссылки на ключ отличается от числа полей ключа '%1'"},
    {u"The %s '%s' to be redefined could not be found in the redefined schema.",
        u"в переопределяемой схеме не найдено: %1 '%2'", true},
    {u"The referenced %s was already redefined. Multiple redefinition of the same component is not supported.",
        u"уже переопределено: %1; один компонент дважды не переопределяется", true},
    {u"A global %s '%s' does already exist.", u"уже есть глобальное: %1 '%2'", true},

    // ---- the regular expression of a 'pattern' ----------------------------------------------------------
    {u"failed to compile: End of range is before start of range",
        u"регулярное выражение не разбирается: конец диапазона раньше его начала"},
    {u"failed to compile: Escaped sequence: expecting \\", u"регулярное выражение не разбирается: ожидается \\"},
    {u"failed to compile: Expecting ']'", u"регулярное выражение не разбирается: ожидается ']'"},
    {u"failed to compile: Expecting '{'", u"регулярное выражение не разбирается: ожидается '{'"},
    {u"failed to compile: Expecting '}'", u"регулярное выражение не разбирается: ожидается '}'"},
    {u"failed to compile: Expecting a char range", u"регулярное выражение не разбирается: ожидается диапазон символов"},
    {u"failed to compile: Expecting the end of a char range",
        u"регулярное выражение не разбирается: ожидается конец диапазона символов"},
    {u"failed to compile: Improper quantifier", u"регулярное выражение не разбирается: неверный квантификатор"},
    {u"failed to compile: Invalid escape value",
        u"регулярное выражение не разбирается: неверная экранирующая последовательность"},
    {u"failed to compile: IsXXXX expected",
        u"регулярное выражение не разбирается: ожидается имя блока Юникода ('Is…')"},
    {u"failed to compile: Unknown char property",
        u"регулярное выражение не разбирается: неизвестное свойство символов"},
    {u"failed to compile: Unterminated quantifier", u"регулярное выражение не разбирается: квантификатор не закрыт"},
    {u"failed to compile: Wrong escape sequence, misuse of character '\\'",
        u"регулярное выражение не разбирается: неверная экранирующая последовательность, знак '\\' не на месте"},
    {u"failed to compile: charClassExpr: ']' expected",
        u"регулярное выражение не разбирается: в классе символов ожидается ']'"},
    {u"failed to compile: xmlFAParseAtom: expecting ')'", u"регулярное выражение не разбирается: ожидается ')'"},
    {u"failed to compile: xmlFAParseAtom: maximum nesting depth exceeded",
        u"регулярное выражение не разбирается: слишком глубокая вложенность скобок"},
    {u"failed to compile: xmlFAParseCharClass: ']' expected",
        u"регулярное выражение не разбирается: в классе символов ожидается ']'"},
    {u"failed to compile: xmlFAParseRegExp: extra characters",
        u"регулярное выражение не разбирается: лишние знаки в конце"},
    // The rest are the library's own faults while it builds the expression.
    {u"failed to compile: %s", u"регулярное выражение не разбирается (внутренняя ошибка libxml2: %1)"},

    // ---- faults of the library itself ----------------------------------------------------------------------
    // The details after the function's name are the library's own notes; the name says where it failed.
    {u"Internal error: %s, %s.", u"внутренняя ошибка libxml2 в %1"},
    {u"Memory allocation failed : %s", u"недостаточно памяти"},
    {u"Memory allocation failed", u"недостаточно памяти"},

    // ---- the XML parser: fixed messages of its table --------------------------------------------------------
    {u"CharRef: invalid hexadecimal value", u"ссылка на символ: недопустимое шестнадцатеричное число"},
    {u"CharRef: invalid decimal value", u"ссылка на символ: недопустимое десятичное число"},
    {u"CharRef: invalid value", u"ссылка на символ: недопустимое значение"},
    {u"internal error: Huge input lookup",
        u"значение длиннее 10 000 000 байт (атрибут или текст элемента): такие значения не читаются"},
    {u"internal error: cur index out of bound", u"внутренняя ошибка разбора XML: позиция вне текста"},
    {u"internal error: Unfinished entity outside the DTD",
        u"внутренняя ошибка разбора XML: незаконченная сущность вне DTD"},
    {u"internal error: unexpected change of input buffer",
        u"внутренняя ошибка разбора XML: неожиданная смена входного буфера"},
    {u"internal error: Unexpected change of input", u"внутренняя ошибка разбора XML: неожиданная смена входных данных"},
    {u"internal error: xmlLoadEntityContent parameter error",
        u"внутренняя ошибка разбора XML: неверный параметр при чтении сущности"},
    {u"internal error: xmlLoadEntityContent input error", u"внутренняя ошибка разбора XML: сущность не прочитана"},
    {u"internal error: xmlParseInternalSubset: error detected in Markup declaration",
        u"ошибка в объявлении разметки внутри DTD"},
    {u"internal error: xmlParseStartTag: problem parsing attributes", u"атрибуты начального тега не разобраны"},
    {u"internal error: detected an error in element content", u"ошибка в содержимом элемента"},
    {u"internal error: %s", u"внутренняя ошибка разбора XML"},
    {u"internal error", u"внутренняя ошибка разбора XML"},
    {u"PEReference at end of document", u"ссылка на параметрическую сущность в конце документа"},
    {u"PEReference in prolog", u"ссылка на параметрическую сущность в прологе документа"},
    {u"PEReference in epilog", u"ссылка на параметрическую сущность после корневого элемента"},
    {u"PEReference: no name", u"ссылка на параметрическую сущность без имени"},
    {u"PEReference: expecting ';'", u"в ссылке на параметрическую сущность нет ';'"},
    {u"Detected an entity reference loop", u"ссылки на сущности образуют цикл"},
    {u"EntityValue: \" or ' expected", u"значение сущности должно быть в кавычках \" или '"},
    {u"PEReferences forbidden in internal subset",
        u"ссылки на параметрические сущности во внутреннем подмножестве DTD запрещены"},
    {u"AttValue: \" or ' expected", u"значение атрибута должно быть в кавычках \" или '"},
    {u"Unescaped '<' not allowed in attributes values", u"знак '<' в значении атрибута должен быть записан как &lt;"},
    {u"SystemLiteral \" or ' expected", u"системный идентификатор должен быть в кавычках \" или '"},
    {u"Unfinished System or Public ID \" or ' expected",
        u"системный или публичный идентификатор не закрыт кавычкой \" или '"},
    {u"Sequence ']]>' not allowed in content", u"последовательность ']]>' в тексте элемента не допускается"},
    {u"SYSTEM or PUBLIC, the URI is missing", u"после SYSTEM или PUBLIC нет адреса"},
    {u"PUBLIC, the Public Identifier is missing", u"после PUBLIC нет публичного идентификатора"},
    {u"Comment must not contain '--' (double-hyphen)", u"комментарий не может содержать '--' (два дефиса)"},
    {u"xmlParsePI : no target name", u"у инструкции обработки нет имени"},
    {u"Invalid PI name", u"недопустимое имя инструкции обработки"},
    {u"NOTATION: Name expected here", u"в объявлении NOTATION здесь ожидается имя"},
    {u"'>' required to close NOTATION declaration", u"объявление NOTATION не закрыто знаком '>'"},
    {u"Entity value required", u"не указано значение сущности"},
    {u"Fragment not allowed", u"фрагмент в адресе не допускается"},
    {u"'(' required to start ATTLIST enumeration", u"перечисление в ATTLIST должно начинаться с '('"},
    {u"NmToken expected in ATTLIST enumeration", u"в перечислении ATTLIST ожидается лексема имени"},
    {u"')' required to finish ATTLIST enumeration", u"перечисление в ATTLIST должно заканчиваться ')'"},
    {u"MixedContentDecl : '|' or ')*' expected", u"в объявлении смешанного содержимого ожидается '|' или ')*'"},
    {u"MixedContentDecl : '#PCDATA' expected", u"в объявлении смешанного содержимого ожидается '#PCDATA'"},
    {u"ContentDecl : Name or '(' expected", u"в объявлении содержимого ожидается имя или '('"},
    {u"ContentDecl : ',' '|' or ')' expected", u"в объявлении содержимого ожидается ',', '|' или ')'"},
    {u"PEReference: forbidden within markup decl in internal subset",
        u"ссылка на параметрическую сущность внутри объявления разметки во внутреннем подмножестве DTD запрещена"},
    {u"expected '>'", u"ожидается '>'"},
    {u"XML conditional section '[' expected", u"условная секция XML должна начинаться с '['"},
    {u"Content error in the external subset", u"ошибка в содержимом внешнего подмножества DTD"},
    {u"conditional section INCLUDE or IGNORE keyword expected",
        u"в условной секции ожидается ключевое слово INCLUDE или IGNORE"},
    {u"XML conditional section not closed", u"условная секция XML не закрыта"},
    {u"Text declaration '<?xml' required", u"требуется текстовое объявление '<?xml'"},
    {u"parsing XML declaration: '?>' expected", u"объявление XML не закрыто: ожидается '?>'"},
    {u"external parsed entities cannot be standalone", u"внешняя разбираемая сущность не может быть standalone"},
    {u"EntityRef: expecting ';'", u"в ссылке на сущность нет ';' (знак & записывается как &amp;)"},
    {u"DOCTYPE improperly terminated", u"объявление DOCTYPE закрыто неверно"},
    {u"EndTag: '</' not found", u"не найден закрывающий тег '</'"},
    {u"expected '='", u"ожидается '=' после имени атрибута"},
    {u"String not closed expecting \" or '", u"строка не закрыта: ожидается \" или '"},
    {u"String not started expecting ' or \"", u"строка не начата: ожидается ' или \""},
    {u"Invalid XML encoding name", u"недопустимое имя кодировки в объявлении XML"},
    {u"standalone accepts only 'yes' or 'no'", u"атрибут standalone принимает только 'yes' или 'no'"},
    {u"Document is empty", u"документ пуст"},
    {u"Extra content at the end of the document", u"лишние данные после конца документа"},
    {u"chunk is not well balanced", u"фрагмент XML не сбалансирован"},
    {u"extra content at the end of well balanced chunk", u"лишние данные после сбалансированного фрагмента XML"},
    {u"Malformed declaration expecting version", u"в объявлении XML нет версии"},
    {u"Name too long use XML_PARSE_HUGE option: Name", u"слишком длинное имя"},
    {u"Name too long use XML_PARSE_HUGE option: NCName", u"слишком длинное имя"},
    {u"Name too long use XML_PARSE_HUGE option: NmToken", u"слишком длинная лексема имени"},
    {u"Name too long use XML_PARSE_HUGE option: SystemLiteral", u"слишком длинный системный идентификатор"},
    {u"Name too long use XML_PARSE_HUGE option: Public ID", u"слишком длинный публичный идентификатор"},
    {u"Name too long use XML_PARSE_HUGE option", u"слишком длинное имя"},
    {u"Unregistered error message", u"ошибка синтаксиса XML"},

    // ---- the XML parser: messages with arguments ---------------------------------------------------------------
    {u"Attribute %s:%s redefined", u"атрибут %1:%2 указан дважды"},
    {u"Attribute %s in %s redefined", u"атрибут %1 пространства имён %2 указан дважды"},
    {u"Attribute %s redefined", u"атрибут %1 указан дважды"},
    {u"Excessive depth in document: %d use XML_PARSE_HUGE option",
        u"слишком глубокая вложенность элементов (больше %1)"},
    {u"xmlParseCharRef: character reference out of bounds", u"ссылка на символ вне допустимого диапазона"},
    {u"xmlParseCharRef: invalid xmlChar value %d", u"ссылка на символ с кодом %1, недопустимым в XML"},
    {u"xmlParseStringCharRef: character reference out of bounds", u"ссылка на символ вне допустимого диапазона"},
    {u"xmlParseStringCharRef: invalid xmlChar value %d", u"ссылка на символ с кодом %1, недопустимым в XML"},
    {u"predefined entity has no content", u"у предопределённой сущности нет содержимого"},
    {u"not validating will not read content for PE entity %s",
        u"без проверки по DTD содержимое параметрической сущности %1 не читается"},
    {u"Name %s is not XML Namespace compliant", u"имя %1 не соответствует правилам пространств имён XML"},
    {u"EntityValue: '%c' forbidden except for entities references",
        u"в значении сущности знак '%1' допускается только в ссылках на сущности"},
    {u"AttValue length too long", u"слишком длинное значение атрибута"},
    {u"invalid character in attribute value", u"недопустимый символ в значении атрибута"},
    {u"AttValue: ' expected", u"значение атрибута не закрыто кавычкой '"},
    {u"PCDATA invalid Char value %d", u"в тексте элемента символ с кодом %1, недопустимым в XML"},
    {u"Space required after 'SYSTEM'", u"после 'SYSTEM' нужен пробел"},
    {u"Space required after 'PUBLIC'", u"после 'PUBLIC' нужен пробел"},
    {u"Space required after the Public Identifier", u"после публичного идентификатора нужен пробел"},
    {u"xmlParseComment: invalid xmlChar value %d", u"в комментарии символ с кодом %1, недопустимым в XML"},
    {u"Comment too big found", u"слишком длинный комментарий"},
    {u"Comment not terminated \n<!--%.50s", u"комментарий не закрыт: <!--%1"},
    {u"Comment not terminated", u"комментарий не закрыт"},
    {u"Comment doesn't start and stop in the same entity", u"комментарий начинается и кончается в разных сущностях"},
    {u"comment doesn't start and stop in the same entity", u"комментарий начинается и кончается в разных сущностях"},
    {u"Double hyphen within comment: <!--%.50s", u"два дефиса подряд внутри комментария: <!--%1"},
    {u"Double hyphen within comment", u"два дефиса подряд внутри комментария"},
    {u"XML declaration allowed only at the start of the document",
        u"объявление XML допускается только в самом начале файла"},
    {u"xmlParsePITarget: invalid name prefix 'xml'", u"имя инструкции обработки не может начинаться с 'xml'"},
    {u"colons are forbidden from PI names '%s'", u"в имени инструкции обработки '%1' двоеточие запрещено"},
    {u"Catalog PI syntax error: %s", u"ошибка в инструкции каталога: %1"},
    {u"PI declaration doesn't start and stop in the same entity",
        u"инструкция обработки начинается и кончается в разных сущностях"},
    {u"ParsePI: PI %s space expected", u"после имени инструкции обработки %1 нужен пробел"},
    {u"PI %s too big found", u"слишком длинная инструкция обработки %1"},
    {u"ParsePI: PI %s never end ...", u"инструкция обработки %1 не закрыта"},
    {u"Space required after '<!NOTATION'", u"после '<!NOTATION' нужен пробел"},
    {u"colons are forbidden from notation names '%s'", u"в имени нотации '%1' двоеточие запрещено"},
    {u"Space required after the NOTATION name'", u"после имени нотации нужен пробел"},
    {u"Notation declaration doesn't start and stop in the same entity",
        u"объявление нотации начинается и кончается в разных сущностях"},
    {u"Space required after '<!ENTITY'", u"после '<!ENTITY' нужен пробел"},
    {u"Space required after '%%'", u"после '%%' нужен пробел"},
    {u"xmlParseEntityDecl: no name", u"у объявления сущности нет имени"},
    {u"colons are forbidden from entities names '%s'", u"в имени сущности '%1' двоеточие запрещено"},
    {u"Space required after the entity name", u"после имени сущности нужен пробел"},
    {u"Invalid URI: %s", u"недопустимый адрес: %1"},
    {u"New Doc failed", u"не удалось создать документ"},
    {u"Space required before 'NDATA'", u"перед 'NDATA' нужен пробел"},
    {u"Space required after 'NDATA'", u"после 'NDATA' нужен пробел"},
    {u"xmlParseEntityDecl: entity %s not terminated", u"объявление сущности %1 не закрыто"},
    {u"Entity declaration doesn't start and stop in the same entity",
        u"объявление сущности начинается и кончается в разных сущностях"},
    {u"Space required after '#FIXED'", u"после '#FIXED' нужен пробел"},
    {u"Attribute default value declaration error", u"ошибка в объявлении значения атрибута по умолчанию"},
    {u"Name expected in NOTATION declaration", u"в объявлении NOTATION ожидается имя"},
    {u"standalone: attribute notation value token %s duplicated",
        u"standalone: значение нотации %1 в атрибуте повторяется"},
    {u"standalone: attribute enumeration value token %s duplicated",
        u"standalone: значение перечисления %1 в атрибуте повторяется"},
    {u"Space required after 'NOTATION'", u"после 'NOTATION' нужен пробел"},
    {u"Space required after '<!ATTLIST'", u"после '<!ATTLIST' нужен пробел"},
    {u"ATTLIST: no name for Element", u"в ATTLIST нет имени элемента"},
    {u"ATTLIST: no name for Attribute", u"в ATTLIST нет имени атрибута"},
    {u"Space required after the attribute name", u"после имени атрибута нужен пробел"},
    {u"Space required after the attribute type", u"после типа атрибута нужен пробел"},
    {u"Space required after the attribute default value", u"после значения атрибута по умолчанию нужен пробел"},
    {u"Attribute list declaration doesn't start and stop in the same entity",
        u"объявление списка атрибутов начинается и кончается в разных сущностях"},
    {u"Element content declaration doesn't start and stop in the same entity",
        u"объявление содержимого элемента начинается и кончается в разных сущностях"},
    {u"xmlParseElementMixedContentDecl : Name expected", u"в объявлении смешанного содержимого ожидается имя"},
    {u"xmlParseElementChildrenContentDecl : depth %d too deep, use XML_PARSE_HUGE",
        u"слишком глубокая вложенность в объявлении содержимого (%1)"},
    {u"xmlParseElementChildrenContentDecl : '%c' expected", u"в объявлении содержимого ожидается '%1'"},
    {u"xmlParseElementContentDecl : %s '(' expected", u"в объявлении содержимого %1 ожидается '('"},
    {u"Space required after 'ELEMENT'", u"после 'ELEMENT' нужен пробел"},
    {u"xmlParseElementDecl: no name for Element", u"в объявлении элемента нет имени"},
    {u"Space required after the element name", u"после имени элемента нужен пробел"},
    {u"xmlParseElementDecl: 'EMPTY', 'ANY' or '(' expected", u"в объявлении элемента ожидается 'EMPTY', 'ANY' или '('"},
    {u"Element declaration doesn't start and stop in the same entity",
        u"объявление элемента начинается и кончается в разных сущностях"},
    {u"All markup of the conditional section is not in the same entity",
        u"разметка условной секции находится в разных сущностях"},
    {u"Space needed after '<?xml'", u"после '<?xml' нужен пробел"},
    {u"Space needed here", u"здесь нужен пробел"},
    {u"Missing encoding in text declaration", u"в текстовом объявлении нет кодировки"},
    {u"invalid entity type found", u"недопустимый вид сущности"},
    {u"Entity '%s' failed to parse", u"сущность '%1' не разобрана"},
    {u"xmlParseEntityRef: no name", u"у ссылки на сущность нет имени (знак & записывается как &amp;)"},
    {u"Entity '%s' not defined", u"ссылка на неизвестную сущность '%1'"},
    {u"Entity reference to unparsed entity %s", u"ссылка на неразбираемую сущность %1"},
    {u"Attribute references external entity '%s'", u"атрибут ссылается на внешнюю сущность '%1'"},
    {u"'<' in entity '%s' is not allowed in attributes values",
        u"знак '<' в сущности '%1' недопустим в значении атрибута"},
    {u"Attempt to reference the parameter entity '%s'", u"ссылка на параметрическую сущность '%1' здесь недопустима"},
    {u"xmlParseStringEntityRef: no name", u"у ссылки на сущность нет имени"},
    {u"PEReference: %%%s; not found", u"параметрическая сущность %%%1; не найдена"},
    {u"Internal: %%%s; is not a parameter entity", u"%%%1; не является параметрической сущностью"},
    {u"%%%s; is not a parameter entity", u"%%%1; не является параметрической сущностью"},
    {u"xmlLoadEntityContent: invalid char value %d", u"в сущности символ с кодом %1, недопустимым в XML"},
    {u"xmlParseStringPEReference: no name", u"у ссылки на параметрическую сущность нет имени"},
    {u"xmlParseDocTypeDecl : no DOCTYPE name !", u"в объявлении DOCTYPE нет имени"},
    {u"error parsing attribute name", u"ошибка в имени атрибута"},
    // The library's message begins with a word of its own, which the Russian has no use for.
    {u"%s mandates value for attribute %s", u"у атрибута %2 нет значения"},
    {u"Malformed value for xml:lang : %s", u"недопустимое значение xml:lang: %1"},
    {u"Invalid value \"%s\" for xml:space : \"default\" or \"preserve\" expected",
        u"недопустимое значение \"%1\" атрибута xml:space: ожидается \"default\" или \"preserve\""},
    {u"xmlParseStartTag: invalid element name", u"недопустимое имя элемента"},
    {u"attributes construct error", u"ошибка в записи атрибутов"},
    {u"xmlParseStartTag: problem parsing attributes", u"атрибуты начального тега не разобраны"},
    {u"xmlParseEndTag: '</' not found", u"не найден закрывающий тег '</'"},
    {u"Opening and ending tag mismatch: %s line %d and %s",
        u"закрывающий тег %3 не соответствует открывающему тегу %1 (строка %2)"},
    {u"Failed to parse QName '%s:%s:'", u"имя '%1:%2:' не разобрано"},
    {u"Failed to parse QName '%s:'", u"имя '%1:' не разобрано"},
    {u"Failed to parse QName '%s'", u"имя '%1' не разобрано"},
    {u"StartTag: invalid element name", u"недопустимое имя элемента"},
    {u"dictionary allocation failure", u"недостаточно памяти"},
    {u"xmlns: '%s' is not a valid URI", u"xmlns: '%1' не является допустимым адресом"},
    {u"xmlns: URI %s is not absolute", u"xmlns: адрес %1 не абсолютный"},
    {u"xml namespace URI cannot be the default namespace",
        u"пространство имён xml не может быть пространством по умолчанию"},
    {u"reuse of the xmlns namespace name is forbidden", u"пространство имён xmlns нельзя объявлять повторно"},
    {u"xml namespace prefix mapped to wrong URI", u"префикс xml связан не с тем адресом"},
    {u"xml namespace URI mapped to wrong prefix", u"адрес пространства имён xml связан не с тем префиксом"},
    {u"redefinition of the xmlns prefix is forbidden", u"префикс xmlns нельзя переопределять"},
    {u"xmlns:%s: Empty XML namespace is not allowed", u"xmlns:%1: пустое пространство имён не допускается"},
    {u"xmlns:%s: '%s' is not a valid URI", u"xmlns:%1: '%2' не является допустимым адресом"},
    {u"xmlns:%s: URI %s is not absolute", u"xmlns:%1: адрес %2 не абсолютный"},
    {u"standalone: attribute %s on %s defaulted from external subset",
        u"standalone: атрибут %1 элемента %2 получил значение по умолчанию из внешнего DTD"},
    {u"Namespace prefix %s for %s on %s is not defined",
        u"префикс пространства имён %1 атрибута %2 элемента %3 не объявлен"},
    {u"Namespaced Attribute %s in '%s' redefined", u"атрибут %1 пространства имён '%2' указан дважды"},
    {u"Namespace prefix %s on %s is not defined", u"префикс пространства имён %1 элемента %2 не объявлен"},
    {u"CData section too big found", u"слишком длинная секция CDATA"},
    {u"CData section not finished\n%.50s", u"секция CDATA не закрыта: %1"},
    {u"Premature end of data in tag %s line %d", u"файл оборван: не закрыт элемент %1, открытый в строке %2"},
    {u"Couldn't find end of Start Tag %s line %d", u"не найден конец начального тега %1, открытого в строке %2"},
    {u"Couldn't find end of Start Tag %s", u"не найден конец начального тега %1"},
    {u"Document labelled UTF-16 but has UTF-8 content", u"документ объявлен в UTF-16, а написан в UTF-8"},
    {u"Unsupported encoding %s", u"кодировка %1 не поддерживается"},
    {u"Blank needed after '<?xml'", u"после '<?xml' нужен пробел"},
    {u"Unsupported version '%s'", u"версия XML '%1' не поддерживается"},
    {u"Blank needed here", u"здесь нужен пробел"},
    {u"Start tag expected, '<' not found", u"не найден начальный тег"},
    {u"Version mismatch between document and entity", u"версия XML сущности отличается от версии документа"},
    {u"Input is not proper UTF-8, indicate encoding !\nBytes: %s",
        u"текст не соответствует объявленной кодировке UTF-8, байты: %1"},
    {u"Input is not proper UTF-8, indicate encoding !", u"текст не соответствует объявленной кодировке UTF-8"},

    // ---- the parser's input and the SAX builder -----------------------------------------------------------------
    {u"Parser input data memory error", u"ошибка памяти входных данных разбора XML"},
    {u"Char 0x0 out of allowed range", u"в файле есть нулевой байт (символ с кодом 0), в XML он недопустим"},
    {u"Char 0x%X out of allowed range", u"символ с кодом 0x%1 в XML недопустим"},
    {u"Internal error, xmlCopyCharMultiByte 0x%X out of bound",
        u"внутренняя ошибка разбора XML: символ с кодом 0x%1 вне допустимого диапазона"},
    {u"encoding unknown", u"кодировка неизвестна"},
    {u"encoding not supported USC4 little endian", u"кодировка UCS-4 с обратным порядком байтов не поддерживается"},
    {u"encoding not supported USC4 big endian", u"кодировка UCS-4 с прямым порядком байтов не поддерживается"},
    {u"encoding not supported %s", u"кодировка %1 не поддерживается"},
    {u"switching encoding: encoder error", u"ошибка перекодировки текста"},
    {u"switching encoding : no input", u"нет текста для перекодировки"},
    {u"xmlSwitchToEncoding : no input", u"нет текста для перекодировки"},
    {u"xmlNewEntityInputStream entity = NULL", u"внутренняя ошибка разбора XML: нет сущности для чтения"},
    {u"Cannot parse entity %s", u"сущность %1 не разбирается"},
    {u"Internal entity %s without content !", u"у внутренней сущности %1 нет содержимого"},
    {u"Internal parameter entity %s without content !", u"у внутренней параметрической сущности %1 нет содержимого"},
    {u"Predefined entity %s without content !", u"у предопределённой сущности %1 нет содержимого"},
    {u"xmlNewStringInputStream string = NULL", u"внутренняя ошибка разбора XML: нет текста для чтения"},
    {u"Got NULL parser context", u"внутренняя ошибка разбора XML: нет контекста разбора"},
    {u"Entity(%s) document marked standalone but requires external subset",
        u"сущность %1: документ объявлен standalone, но требует внешнего DTD"},
    {u"Entity(%s) already defined in the internal subset", u"сущность %1 уже объявлена во внутреннем DTD"},
    {u"SAX.xmlSAX2EntityDecl(%s) called while not in subset", u"объявление сущности %1 вне DTD"},
    {u"xml:id : attribute type should be ID", u"xml:id: тип атрибута должен быть ID"},
    {u"SAX.xmlSAX2AttributeDecl(%s) called while not in subset", u"объявление атрибута %1 вне DTD"},
    {u"SAX.xmlSAX2ElementDecl(%s) called while not in subset", u"объявление элемента %1 вне DTD"},
    {u"SAX.xmlSAX2NotationDecl(%s) externalID or PublicID missing",
        u"у нотации %1 нет ни системного, ни публичного идентификатора"},
    {u"SAX.xmlSAX2NotationDecl(%s) called while not in subset", u"объявление нотации %1 вне DTD"},
    {u"SAX.xmlSAX2UnparsedEntityDecl(%s) called while not in subset", u"объявление неразбираемой сущности %1 вне DTD"},
    {u"invalid namespace declaration '%s'", u"недопустимое объявление пространства имён '%1'"},
    {u"Avoid attribute ending with ':' like '%s'", u"имя атрибута не должно кончаться двоеточием: '%1'"},
    {u"Empty namespace name for prefix %s", u"пустое пространство имён для префикса %1"},
    {u"xmlns:%s: %s not a valid URI", u"xmlns:%1: %2 не является допустимым адресом"},
    {u"Namespace prefix %s of attribute %s is not defined", u"префикс пространства имён %1 атрибута %2 не объявлен"},
    {u"xml:id : attribute value %s is not an NCName", u"xml:id: значение %1 не является допустимым именем"},
    {u"Validation failed: no DTD found !", u"проверка не выполнена: DTD не найден"},
    {u"Namespace prefix %s is not defined", u"префикс пространства имён %1 не объявлен"},
    {u"Namespace prefix %s was not found", u"префикс пространства имён %1 не найден"},
    {u"Namespace default prefix was not found", u"пространство имён по умолчанию не найдено"},

    // ---- code pages ------------------------------------------------------------------------------------------------
    {u"input conversion failed due to input error, bytes %s",
        u"в тексте есть байты, которых нет в объявленной кодировке: %1"},
    {u"output conversion failed due to conv error, bytes %s",
        u"текст не записывается в выбранной кодировке, байты: %1"},
    {u"xmlNewCharEncodingHandler : no name !", u"у кодировки нет имени"},
    {u"Odd problem at endianness detection", u"не удалось определить порядок байтов"},
    {u"xmlRegisterCharEncodingHandler: NULL handler !", u"внутренняя ошибка libxml2: нет обработчика кодировки"},
    {u"xmlRegisterCharEncodingHandler: Too many handler registered, see %s",
        u"внутренняя ошибка libxml2: слишком много обработчиков кодировок (%1)"},
    {u"iconv : problems with filters for '%s'", u"кодировка '%1' не поддерживается библиотекой iconv"},
    {u"ICU converter : problems with filters for '%s'", u"кодировка '%1' не поддерживается библиотекой ICU"},
    {u"xmlCharEncOutFunc: no output function !", u"внутренняя ошибка libxml2: нет функции записи в кодировке"},

    // ---- files the schema loads -------------------------------------------------------------------------------------
    {u"failed to load external entity \"%s\"", u"не удалось загрузить файл \"%1\""},
    {u"failed to load HTTP resource \"%s\"", u"не удалось загрузить по HTTP \"%1\""},
    {u"failed to load HTTP resource", u"не удалось загрузить по HTTP"},
    {u"Attempt to load network entity %s", u"загрузка из сети запрещена: %1"},
    {u"Unknown IO error", u"неизвестная ошибка ввода-вывода"},
    {u"Permission denied", u"доступ запрещён"},
    {u"Resource temporarily unavailable", u"ресурс временно недоступен"},
    {u"Bad file descriptor", u"неверный дескриптор файла"},
    {u"Bad message", u"неверное сообщение"},
    {u"Resource busy", u"ресурс занят"},
    {u"Operation canceled", u"операция отменена"},
    {u"No child processes", u"нет дочерних процессов"},
    {u"Resource deadlock avoided", u"предотвращена взаимная блокировка"},
    {u"Domain error", u"ошибка области определения"},
    {u"File exists", u"файл уже существует"},
    {u"Bad address", u"неверный адрес"},
    {u"File too large", u"файл слишком велик"},
    {u"Operation in progress", u"операция уже выполняется"},
    {u"Interrupted function call", u"вызов прерван"},
    {u"Invalid argument", u"недопустимый аргумент"},
    {u"Input/output error", u"ошибка ввода-вывода"},
    {u"Is a directory", u"это папка, а не файл"},
    {u"Too many open files", u"слишком много открытых файлов"},
    {u"Too many links", u"слишком много ссылок"},
    {u"Inappropriate message buffer length", u"неверная длина буфера сообщения"},
    {u"Filename too long", u"слишком длинное имя файла"},
    {u"Too many open files in system", u"в системе слишком много открытых файлов"},
    {u"No such device", u"нет такого устройства"},
    {u"No such file or directory", u"нет такого файла или папки"},
    {u"Exec format error", u"неверный формат исполняемого файла"},
    {u"No locks available", u"нет свободных блокировок"},
    {u"Not enough space", u"недостаточно памяти"},
    {u"No space left on device", u"на диске нет места"},
    {u"Function not implemented", u"функция не реализована"},
    {u"Not a directory", u"это не папка"},
    {u"Directory not empty", u"папка не пуста"},
    {u"Not supported", u"не поддерживается"},
    {u"Inappropriate I/O control operation", u"неподходящая операция управления вводом-выводом"},
    {u"No such device or address", u"нет такого устройства или адреса"},
    {u"Operation not permitted", u"операция не разрешена"},
    {u"Broken pipe", u"канал разорван"},
    {u"Result too large", u"результат слишком велик"},
    {u"Read-only file system", u"файловая система только для чтения"},
    {u"Invalid seek", u"недопустимое позиционирование"},
    {u"No such process", u"нет такого процесса"},
    {u"Operation timed out", u"время ожидания истекло"},
    {u"Improper link", u"недопустимая ссылка между файловыми системами"},
    {u"encoder error", u"ошибка перекодировки"},
    {u"flush error", u"ошибка сброса буфера"},
    {u"write error", u"ошибка записи"},
    {u"no input", u"нет входных данных"},
    {u"buffer full", u"буфер заполнен"},
    {u"loading error", u"ошибка загрузки"},
    {u"not a socket", u"это не сокет"},
    {u"already connected", u"соединение уже установлено"},
    {u"connection refused", u"в соединении отказано"},
    {u"unreachable network", u"сеть недоступна"},
    {u"address in use", u"адрес уже используется"},
    {u"already in use", u"уже используется"},
    {u"unknown address family", u"неизвестное семейство адресов"},
};

// The names identity constraints are called by inside the messages that name one.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 3> kConstraintNames {{
    {u"unique identity-constraint '", u"уникальности '"},
    {u"keyref identity-constraint '", u"ссылки на ключ '"},
    {u"key identity-constraint '", u"ключа '"},
}};

// The parts of a schema as the library names them inside a message, the longer names first.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 20> kParts {{
    {u"complex type definition", u"определение сложного типа"},
    {u"simple type definition", u"определение простого типа"},
    {u"attribute group definition", u"определение группы атрибутов"},
    {u"model group definition", u"определение группы"},
    {u"type definition", u"определение типа"},
    {u"element declaration", u"объявление элемента"},
    {u"attribute declaration", u"объявление атрибута"},
    {u"notation declaration", u"объявление нотации"},
    {u"[helper component] attribute use prohibition", u"запрет атрибута"},
    {u"[helper component] QName reference", u"ссылка на имя"},
    {u"attribute use", u"атрибут"},
    {u"model group (sequence)", u"группа 'sequence'"},
    {u"model group (choice)", u"группа 'choice'"},
    {u"model group (all)", u"группа 'all'"},
    {u"wildcard (any)", u"подстановка 'any'"},
    {u"unique identity-constraint", u"ограничение уникальности"},
    {u"keyref identity-constraint", u"ссылка на ключ"},
    {u"key identity-constraint", u"ключ"},
    {u"particle", u"частица модели"},
    {u"Not a schema component", u"не компонент схемы"},
}};

// An argument that names a part of the schema: its kind in Russian, its quoted name as it is.
QString partRu(const QString& argument)
{
    // Compared whole, not by prefix. In forms such as "of the %s %s." this word is an argument of
    // its own: for "of the base complex type definition 'T'." the lazy groups split at the first
    // space, so the first argument is "base" and the second "complex type definition 'T'". The
    // first is caught here, the second goes on to the table. A prefix test would also replace
    // longer arguments that merely begin with these letters.
    if (argument == u"base"_s)
        return u"базовый"_s;
    // The flagged forms print this adjective as a label before a colon, as in "(%1: %2)", so it
    // need not agree in gender with the component that follows. A new form that runs it straight
    // into the noun would need a different wording for each kind of component.
    if (argument == u"redefined"_s)
        return u"переопределяемый"_s;
    // The first row whose name begins the argument wins. Since only the beginning is tested,
    // "complex type definition 'T'" is not taken by the row "type definition", although it
    // contains those words. A row added with a name that extends an existing one has to stand
    // above it, or the shorter row would win and leave the tail of the name in English.
    for (const auto& [english, russian] : kParts) {
        // Without a length fromUtf16 reads up to the terminating zero, which the string literals
        // of the table have. The string is kept in a variable because its size is needed again to
        // cut the name off the argument.
        const QString kind = QString::fromUtf16(english);
        // The rest of the argument is kept as it is, with its leading space and quotes: "attribute
        // use 'Sum'" gives "атрибут" plus " 'Sum'". When the argument is the bare kind, as with
        // "particle", mid starts at the end and adds nothing.
        if (argument.startsWith(kind))
            return QString::fromUtf16(russian) + argument.mid(kind.size());
    }
    // Not an error path. filled sends every argument of a flagged form through here, including
    // plain names: in "the %s %s '%s'" the third argument is just the name from inside the quotes,
    // and as a rule it fits no row and has to come back unchanged.
    return argument;
}

// The places a message starts with: the element of the file or of the schema, the attribute, or the part
// of the schema the library names, each with its name as it stands.
struct PlaceForm
{
    // Has no anchor of its own; placesRu ties it to the offset it is reading at. If the place has
    // a name or a kind to show, that must be group 1, the only group placesRu reads. Quoted names
    // are written as [^']*, so a name ends at the next apostrophe and may be empty.
    QRegularExpression pattern;
    // The template holds "%1" where group 1 goes, or no "%1" for places that come without a name,
    // such as "local complex type". It points at a zero-terminated literal, so there is nothing to
    // own or free.
    const char16_t* russian;
};

// Returns one shared table whose reference stays valid until the program ends. placesRu takes the
// first form that fits, so a form must not fit the start of another place. That is why the quote
// or bracket belongs to the pattern: "key '" cannot take "keyRef 'K'", and "attribute '" cannot
// take "attribute use 'A'". Letter case counts too: "Element '" and "element decl. '" are
// different places.
const std::vector<PlaceForm>& placeForms()
{
    // The outermost brackets in the calls below belong to the raw string syntax uR"( )", not to
    // the expression. So the entry for "particle" has no group at all, while the one for wildcards
    // has exactly one, round skip, lax or strict: "lax wildcard" puts "lax" into group 1 and gives
    // "подстановка ('lax')".
    const auto form = [](const char16_t* re, const char16_t* russian) {
        return PlaceForm {QRegularExpression(QString::fromUtf16(re)), russian};
    };
    // The static is initialised on the first call only, and the language makes other threads wait
    // if they arrive meanwhile. Later calls return the same vector, so the expressions are not
    // built again for every message.
    static const std::vector<PlaceForm> forms {
        form(uR"(Element '([^']*)')", u"Элемент '%1'"),
        form(uR"(attribute '([^']*)')", u"атрибут '%1'"),
        form(uR"(local complex type)", u"локальный сложный тип"),
        form(uR"(complex type '([^']*)')", u"сложный тип '%1'"),
        form(uR"(local atomic type)", u"локальный атомарный тип"),
        form(uR"(local list type)", u"локальный тип-список"),
        form(uR"(local union type)", u"локальный тип-объединение"),
        form(uR"(local simple type)", u"локальный простой тип"),
        form(uR"(atomic type '([^']*)')", u"атомарный тип '%1'"),
        form(uR"(list type '([^']*)')", u"тип-список '%1'"),
        form(uR"(union type '([^']*)')", u"тип-объединение '%1'"),
        form(uR"(simple type '([^']*)')", u"простой тип '%1'"),
        form(uR"(attribute use '([^']*)')", u"атрибут '%1'"),
        form(uR"(attribute use \(unknown\))", u"неизвестный атрибут"),
        form(uR"(attribute decl\. '([^']*)')", u"объявление атрибута '%1'"),
        form(uR"(element decl\. '([^']*)')", u"объявление элемента '%1'"),
        form(uR"(unique '([^']*)')", u"ограничение уникальности '%1'"),
        form(uR"(keyRef '([^']*)')", u"ссылка на ключ '%1'"),
        form(uR"(key '([^']*)')", u"ключ '%1'"),
        form(uR"((skip|lax|strict) wildcard)", u"подстановка ('%1')"),
        form(uR"(facet '([^']*)')", u"ограничение '%1'"),
        form(uR"(model group def\. '([^']*)')", u"определение группы '%1'"),
        form(uR"(model group \((sequence|choice|all)\))", u"группа '%1'"),
        form(uR"(particle)", u"частица модели"),
        form(uR"(notation declaration '([^']*)')", u"объявление нотации '%1'"),
        form(uR"(attribute group definition '([^']*)')", u"определение группы атрибутов '%1'"),
    };
    return forms;
}

// The places at the head of the message in Russian, and how long they are with their ": "; none when the
// message does not start with one.
std::pair<QString, qsizetype> placesRu(const QString& message)
{
    // The result is all or nothing: what is collected here is handed out only once the head has
    // ended in ": ". Traced for "Element 'A', attribute 'B': text": the first place ends at 11,
    // the comma and space move on to 13, the second place ends at 26, and the function returns
    // "Элемент 'A', атрибут 'B': " with the length 28.
    QString places;
    // Counts in the English message, not in the Russian text being built, whose length differs.
    // The unit is the UTF-16 code unit, the same one that match offsets, capturedEnd and mid use,
    // so the value can be passed between them without conversion.
    qsizetype at = 0;
    // Each round reads one place and the separator after it, so the number of places is not
    // limited. A round either returns or moves the offset forward past the place and two more
    // characters, which is what makes the loop end.
    for (;;) {
        bool found = false;
        // The first form that fits decides for this round. If the separator test further down then
        // fails, no later form is tried, so two forms that could both fit at one offset would
        // depend on their order in the table.
        for (const PlaceForm& place : placeForms()) {
            // The anchor option demands a match exactly at the offset. Without it the expression
            // would search onward and pick up words from the message itself: "The value of the
            // attribute 'use' must be 'optional'..." contains "attribute 'use'" in mid-sentence.
            // Passing the offset instead of a shortened copy also keeps the reported positions
            // relative to the whole message.
            const QRegularExpressionMatch m = place.pattern.match(
                message, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                continue;
            // replace does not look again at the text it has just inserted, so a name that itself
            // contains "%1" survives. For a form without a group, captured(1) is a null string,
            // and as its Russian has no "%1" either, nothing is replaced.
            places += QString::fromUtf16(place.russian).replace(u"%1"_s, m.captured(1));
            // capturedEnd counts from the start of the message, not from the offset where the
            // match began, so it is assigned and not added. In the example above it gives 11 and
            // then 26.
            at = m.capturedEnd(0);
            // The break below leaves only the inner loop. The flag tells the code after it whether
            // the loop stopped at a matching form or ran through the table without one.
            found = true;
            break;
        }
        // In the first round this is the ordinary case of a message without a place, such as
        // "Document is empty". In a later round it means that a comma was followed by something
        // unknown; the places already translated are then dropped, so the head is not left half in
        // Russian and half in English. The empty pair carries the length 0, and the caller goes on
        // with the whole message.
        if (!found)
            return {};
        // The colon and space close the head. Adding 2 skips both, so the rest begins with the
        // first letter of the message proper, as the expressions tied to the start of the text
        // need: an end at 26 gives the length 28. The view lets the test look at the remainder
        // without copying it.
        if (QStringView(message).mid(at).startsWith(u": "_s))
            return {places + u": "_s, at + 2};
        // Neither a colon nor a comma follows, so the words were part of a sentence and not a
        // place in front of it, as in a text like "Element 'A' is closed". Cutting there would
        // leave a sentence without its subject, so the message is given back uncut.
        if (!QStringView(message).mid(at).startsWith(u", "_s))
            return {};
        // The comma goes into the Russian and the offset moves past it in the same step. If the
        // offset stayed behind, the next round would try to match a place at the comma, find none
        // and throw the head away.
        places += u", "_s;
        at += 2;
    }
}

// libxml2's format as a pattern of the whole message, each argument a captured group.
QRegularExpression patternOf(QStringView format)
{
    // Ties the expression to the start of the text. Otherwise a short format such as "no input"
    // would also be found inside "switching encoding : no input". It works only because MessageRu
    // has already removed the places, which would otherwise stand in front of nearly every schema
    // message.
    QString re = u"^"_s;
    QString literal;
    // Moves the plain text gathered so far into the expression. It has to run before each group is
    // added and once more at the end. Clearing the buffer keeps the same text from being written
    // twice, and an empty buffer adds nothing, so a format that begins with "%s" needs no special
    // case.
    const auto flush = [&] {
        // The formats are full of characters that mean something in an expression: "( %s ).",
        // "[facet '%s']", "the set {%s}.", "'|' or ')*'". Unescaped, the square brackets would
        // become a character class, and round brackets would open an extra group and shift the
        // numbers by which the Russian refers to its arguments.
        re += QRegularExpression::escape(literal);
        literal.clear();
    };
    // The index is also moved inside the loop: after a conversion it is set to the conversion's
    // last character, and the loop's own step goes past it. In "Char 0x%X out of allowed range"
    // the percent sign is at 7 and the X at 8, so reading goes on at 9.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A percent sign that is the last character of the format starts no conversion and is
        // matched as itself. This test is also what guarantees that there is a character after the
        // percent sign for the lines below to read.
        if (c != u'%' || i + 1 >= format.size()) {
            literal += c;
            continue;
        }
        qsizetype j = i + 1;
        // The pair stands for one percent sign in the message and makes no group, so it does not
        // disturb the numbering. "PEReference: %%%s; not found" reads as a plain percent sign and
        // then "%s": the message "PEReference: %chap; not found" gives "chap" as argument 1.
        if (format.at(j) == u'%') {
            literal += u'%';
            i = j;
            continue;
        }
        // Steps over width, precision and the letter l to reach the conversion, so "%.50s" is read
        // as "%s". The precision is not checked against the text. Other flags and length letters
        // are not skipped: "%zu" would be read as an unknown conversion z followed by a plain u,
        // so a format that uses one needs this loop extended first.
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == u'.' || format.at(j) == u'l'))
            ++j;
        // If digits run to the end of the format there is no conversion letter. The null character
        // put in its place fits none of the tests below and ends up as free text, and the bounds
        // check keeps the read inside the view.
        const QChar conversion = j < format.size() ? format.at(j) : QChar();
        // Must come before the group is added. In "tag %s line %d" the text " line " has been
        // gathered since the first group; written any later, it would land behind the second group
        // and the expression would describe another message.
        flush();
        // Numbers, hex digits and single characters get narrow groups, so such a form refuses
        // other text in their place. Anything else is a lazy group that grows only until the whole
        // expression fits. Because the whole must fit, a quote inside a value does not end it:
        // "'a' b' is not a valid value of the atomic type 'xs:int'." gives "a' b" and "xs:int".
        // Each conversion makes exactly one group.
        if (conversion == u'd' || conversion == u'u')
            re += uR"((-?\d+))"_s;
        else if (conversion == u'X' || conversion == u'x')
            re += u"([0-9A-Fa-f]+)"_s;
        else if (conversion == u'c')
            re += u"(.)"_s;
        else
            re += u"(.*?)"_s;
        i = j;
    }
    // Writes the text after the last conversion. For "Entity '%s' not defined" that is "' not
    // defined", without which the expression would fit other messages that begin the same way. A
    // format without conversions is written here in one piece.
    flush();
    // The end anchor does two jobs. It keeps "This element is not expected." from taking the
    // longer message that goes on with "Expected is ...". It also makes a lazy group at the end
    // reach the end: without it "Unsupported encoding %s" would match with an empty argument,
    // since the group would be content with nothing.
    re += u'$';
    // Values quoted from a file can contain line breaks. By default a dot stops at one, and the
    // form would fail on exactly those messages; with this option the text groups run across
    // lines.
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
}

// The Russian with %1 … %9 put in one pass, so an argument that holds "%2" itself stays as it is; "%%" is
// a percent sign, as in the English.
QString filled(QStringView russian, const QRegularExpressionMatch& m, bool namesParts)
{
    QString out;
    for (qsizetype i = 0; i < russian.size(); ++i) {
        const QChar c = russian.at(i);
        // Both signs of the pair are used up here, so the second cannot be taken for the start of
        // a placeholder. In "%%%1;" the first two signs give one percent sign and the next two
        // characters are then read as argument 1: with "chap" the result is "%chap;".
        if (c == u'%' && i + 1 < russian.size() && russian.at(i + 1) == u'%') {
            out += c;
            ++i;
        } else if (c == u'%' && i + 1 < russian.size() && russian.at(i + 1).isDigit() && russian.at(i + 1) != u'0') {
            // The digit is the number of the group in the English expression, where patternOf
            // makes one group per conversion from left to right. Only one digit is read, so "%10"
            // would mean argument 1 followed by a zero and a form can address nine arguments at
            // most. A number beyond the groups of the form yields an empty string, not an error.
            const QString argument = m.captured(russian.at(i + 1).digitValue());
            // Translation of arguments is limited to the flagged forms because elsewhere they are
            // data from the file. In "'base' is not a valid value of the atomic type 'xs:int'."
            // the word "base" is what somebody typed into the document and must be shown
            // unchanged.
            out += namesParts ? partRu(argument) : argument;
            ++i;
        } else {
            // Ordinary text, and also a percent sign that is followed by a zero, by a letter or by
            // nothing: it is copied as it stands instead of being dropped.
            out += c;
        }
    }
    return out;
}

// One row of kForms made ready for matching. The English format is not kept, since the expression
// built from it is all that the search needs. The position in the vector is the row's position in
// the table, and that order decides between forms that both fit.
struct CompiledForm
{
    QRegularExpression pattern;
    // A view of the literal in the table and not a copy. The literals exist as long as the
    // program, so the view cannot outlive its text; rows assembled at run time would need a string
    // that owns its characters here.
    QStringView russian;
    // Set for the forms whose arguments are libxml2's own English names for parts of a schema, for
    // example "complex type definition 'T'". It makes filled pass each argument through partRu. A
    // form added with such an argument but without the flag would show the English name inside a
    // Russian sentence.
    bool namesParts;
};

// Gives MessageRu the table in its searchable shape, in the order of kForms. The rows must not be
// sorted or regrouped here: the table relies on special wordings being tried before the general
// ones that would fit the same message.
const std::vector<CompiledForm>& compiledForms()
{
    // The lambda is called on the spot, so the vector can be filled step by step and still be
    // const afterwards. As the initialiser of a local static it runs once, at the first call, and
    // concurrent first callers wait for it to finish.
    static const std::vector<CompiledForm> forms = [] {
        std::vector<CompiledForm> out;
        // The number of rows is known beforehand, so the vector gets its final size at once and
        // does not move expressions about while it grows.
        out.reserve(std::size(kForms));
        // A row cannot produce an invalid expression, whatever signs its format contains:
        // patternOf escapes all plain text and adds only fixed groups. That is why the result is
        // stored without a validity check, unlike the foreign pattern in patternMeaning.
        for (const MessageForm& f : kForms)
            out.push_back({patternOf(QStringView(f.english)), QStringView(f.russian), f.namesParts});
        return out;
    }();
    return forms;
}

} // namespace

// Hands out the raw rows in the order in which they are tried, not the compiled ones. The span is
// a view of a constant array with static storage, so it copies nothing and stays valid for the
// whole run. The function stands between the two unnamed namespaces because it must be callable
// from other units, while the array itself is visible only in this one.
std::span<const MessageForm> MessageForms()
{
    return kForms;
}

namespace {

// What a pattern asks for where it is one of the schemas' date or time patterns, hundreds of characters long
// for the leap years: the reader learns the form the value takes instead. Empty for any other pattern.
QString patternMeaning(const QString& pattern)
{
    // A schema pattern describes the whole value, whereas an expression in Qt would be content
    // with a part of it. The added anchors restore that meaning. Without them a date pattern would
    // also accept a longer text with a date somewhere inside, and the refusals tested below would
    // not tell the same story as the schema validator.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    // The schema dialect and the one Qt uses are not the same, so a pattern that is valid in a
    // schema may not compile here, for example one with the name class \i. The empty answer then
    // sends the caller to the general wording, which shows the pattern itself.
    if (!re.isValid())
        return {};
    // The pattern is recognised by what it does and not by its text, so different spellings of the
    // same rule are all recognised. This half asks that every sample matches, and it stops at the
    // first one that does not.
    const auto takes = [&re](std::initializer_list<const char16_t*> values) {
        return std::all_of(values.begin(), values.end(),
            [&re](const char16_t* v) { return re.match(QString::fromUtf16(v)).hasMatch(); });
    };
    // The other half of the test: none of the samples may match. Acceptance alone proves little,
    // since ".*" takes every good date as well; it is these near misses that keep a loose pattern
    // from being described as a date or a time.
    const auto refuses = [&re](std::initializer_list<const char16_t*> values) {
        return std::none_of(values.begin(), values.end(),
            [&re](const char16_t* v) { return re.match(QString::fromUtf16(v)).hasMatch(); });
    };
    // Each refused sample rules out one looser reading: a year of two digits, the year in front,
    // other separators, a month without its zero, a day 32, a month 13. The pattern
    // \d{2}\.\d{2}\.\d{4} takes all three good dates but also "32.01.2024", so it is not called a
    // date here and the reader sees the pattern instead.
    if (takes({u"15.03.2024", u"01.01.2000", u"31.12.1999"})
        && refuses({u"15.03.24", u"2024.03.15", u"15-03-2024", u"15.3.2024", u"32.01.2024", u"15.13.2024"}))
        return u"дата в виде ДД.ММ.ГГГГ"_s;
    // The accepted samples include both ends of the day, 00.00.00 and 23.59.59. The refused ones
    // rule out an hour of one digit, colons, missing separators and an hour 24. Two digits three
    // times over, joined by dots, would take "24.00.00" and so does not count as a time.
    if (takes({u"09.15.02", u"00.00.00", u"23.59.59"}) && refuses({u"9.15.02", u"09:15:02", u"091502", u"24.00.00"}))
        return u"время в виде ЧЧ.ММ.СС"_s;
    // No known meaning. MessageRu takes the empty string as the sign to go on to its table, so a
    // meaning added above must be a text that is not empty.
    return {};
}

} // namespace

// Accepts any text and always returns one; there is no failure result. Traced for "Element 'Sum':
// 'abc' is not a valid value of the atomic type 'xs:decimal'.": the place becomes "Элемент 'Sum':
// ", the rest fits the form for atomic types with the arguments abc and xs:decimal, and the result
// is "Элемент 'Sum': значение 'abc' недопустимо для типа 'xs:decimal'". Empty input gives an empty
// string.
QString MessageRu(const QString& libxml2Message)
{
    // libxml2 usually ends its messages with a line break. Trimming first keeps it out of the
    // result when a message stays in English, and it makes the text begin at offset 0 with the
    // first place or word, where both placesRu and the table look.
    QString body = libxml2Message.trimmed();
    // The two values belong together: the Russian head, already with its ": ", and the number of
    // English characters it replaces. When there is no recognisable head they are an empty string
    // and 0, and everything below works without a special case.
    const auto [where, length] = placesRu(body);
    // From here on the variable holds only the message proper. The length was measured on the
    // trimmed text, so it must be applied to that and not to the parameter, which may still have
    // white space in front.
    body = body.mid(length);
    // The same format also stands in the table, where it has the general wording with the pattern
    // quoted. The two texts have to be changed together: if this one no longer fitted, dates and
    // times would silently fall back to the general wording. Its groups are the facet's name, the
    // value and the pattern, in that order.
    static const QRegularExpression patternRefusal
        = patternOf(u"[facet '%s'] The value '%s' is not accepted by the pattern '%s'.");
    // Has to come before the search of the table, since the row with the same format would take
    // the message there and print the long pattern.
    if (const QRegularExpressionMatch m = patternRefusal.match(body); m.hasMatch()) {
        // With the value "15.3.2024" and a recognised date pattern the reader gets "значение
        // '15.3.2024' недопустимо, ожидается дата в виде ДД.ММ.ГГГГ". If the pattern has no known
        // meaning nothing is returned here, and the search below finds the ordinary row for the
        // same message.
        if (const QString meaning = patternMeaning(m.captured(3)); !meaning.isEmpty())
            return where + u"значение '"_s + m.captured(2) + u"' недопустимо, ожидается "_s + meaning;
    }
    // The order of the rows matters because formats overlap. "Namespace prefix p for a on E is not
    // defined" also fits "Namespace prefix %s on %s is not defined", which would report the prefix
    // as "p for a"; the row with three arguments stands earlier and splits it properly. In the
    // same way "Char 0x0 ..." comes before "Char 0x%X ...", and "failed to compile: %s" after the
    // specific faults.
    for (const CompiledForm& form : compiledForms()) {
        // Each expression covers the whole body, so a hit means the complete message was
        // understood and no English remainder is lost. A message unknown to the table costs a try
        // of every row before it is given up.
        if (const QRegularExpressionMatch m = form.pattern.match(body); m.hasMatch()) {
            // The new text is complete before it is assigned, so overwriting the body that was
            // matched does no harm to the arguments taken from it.
            body = filled(form.russian, m, form.namesParts);
            // Works on the finished text. The names are put in the genitive, because the forms
            // place them after the word for constraint: "Duplicate key-sequence ['5'] in unique
            // identity-constraint 'U'." ends up with "ограничение уникальности 'U'". In a flagged
            // form an argument that begins with such a name has already been put in the nominative
            // by partRu, so this step must stay after filled.
            for (const auto& [english, russian] : kConstraintNames)
                body.replace(QString::fromUtf16(english), QString::fromUtf16(russian));
            // The body is Russian now. Going on would try the remaining English formats on the
            // translated text, and those that consist mostly of free arguments have no business
            // with it.
            break;
        }
    }
    // Also reached when no row fitted. The body is then the English message without its places,
    // and the reader still gets the element and attribute in Russian in front of it; if there were
    // no places either, the result is the trimmed original.
    return where + body;
}

} // namespace FnsXml
