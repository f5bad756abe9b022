#include "XmlMessagesRu.h"

#include "FnsXml.h"

#include <QRegularExpression>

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
        u"значение '%2': поиск среди ограничений завершился с ошибкой, допустимы {%3}"},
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
    {u"Specification mandates value for attribute %s", u"у атрибута %1 нет значения"},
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

// libxml2's format as a pattern of the whole message, each argument a captured group.
QRegularExpression patternOf(QStringView format)
{
    QString re = u"^"_s;
    QString literal;
    const auto flush = [&] {
        re += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= format.size()) {
            literal += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == u'%') {
            literal += u'%';
            i = j;
            continue;
        }
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == u'.' || format.at(j) == u'l'))
            ++j;
        const QChar conversion = j < format.size() ? format.at(j) : QChar();
        flush();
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
    flush();
    re += u'$';
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
}

// The Russian with %1 … %9 put in one pass, so an argument that holds "%2" itself stays as it is; "%%" is
// a percent sign, as in the English.
QString filled(QStringView russian, const QRegularExpressionMatch& m)
{
    QString out;
    for (qsizetype i = 0; i < russian.size(); ++i) {
        const QChar c = russian.at(i);
        if (c == u'%' && i + 1 < russian.size() && russian.at(i + 1) == u'%') {
            out += c;
            ++i;
        } else if (c == u'%' && i + 1 < russian.size() && russian.at(i + 1).isDigit() && russian.at(i + 1) != u'0') {
            out += m.captured(russian.at(i + 1).digitValue());
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

struct CompiledForm
{
    QRegularExpression pattern;
    QStringView russian;
};

const std::vector<CompiledForm>& compiledForms()
{
    static const std::vector<CompiledForm> forms = [] {
        std::vector<CompiledForm> out;
        out.reserve(std::size(kForms));
        for (const MessageForm& f : kForms)
            out.push_back({patternOf(QStringView(f.english)), QStringView(f.russian)});
        return out;
    }();
    return forms;
}

} // namespace

std::span<const MessageForm> MessageForms()
{
    return kForms;
}

QString MessageRu(const QString& libxml2Message)
{
    QString body = libxml2Message.trimmed();
    QString where;
    static const QRegularExpression location(uR"(^Element '([^']*)'(?:, attribute '([^']*)')?: )"_s);
    if (const QRegularExpressionMatch m = location.match(body); m.hasMatch()) {
        where = u"Элемент '"_s + m.captured(1) + u'\'';
        if (m.capturedLength(2) > 0)
            where += u", атрибут '"_s + m.captured(2) + u'\'';
        where += u": "_s;
        body = body.mid(m.capturedLength(0));
    }
    for (const CompiledForm& form : compiledForms()) {
        if (const QRegularExpressionMatch m = form.pattern.match(body); m.hasMatch()) {
            body = filled(form.russian, m);
            for (const auto& [english, russian] : kConstraintNames)
                body.replace(QString::fromUtf16(english), QString::fromUtf16(russian));
            break;
        }
    }
    return where + body;
}

} // namespace FnsXml
