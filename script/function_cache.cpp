/*
 * Keeps the script function descriptions the editors offer: PHP's built-ins, parsed once from a
 * resource when the cache is first made, and the server's functions, which Refresh rebuilds only
 * while the cache is stale. Refresh and FunctionsOfInstance follow one path: index the cached
 * descriptions by case-folded name, ask the server for a name list, fetch in one call the
 * descriptions the index lacks, then keep or return those the list names. Malformed replies throw
 * std::runtime_error before fServerFunctions is touched. CompletionList turns both lists into
 * signature texts after the $_HVT entries.
 */
#include "script/function_cache.h"

#include "core/hvt_soap_proxy.h"
#include "core/rpc_calls.h"
#include "viewkit/busy.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

using json = nlohmann::json;

// Missing or wrong members keep the defaults of THVTPHPParameterInfo. The type is checked as a
// long long before it becomes an int, so -1, a string or a huge number all keep the default type
// instead of becoming an out-of-range THVTVarType.
THVTPHPParameterInfo parameterFromJson(const json& p)
{
    THVTPHPParameterInfo info;
    if (!p.is_object())
        return info;
    info.Description = fromJson(p.value("Description", json()));
    const json type = p.value("Type_", json());
    if (type.is_number_integer() && type.get<long long>() >= 0 && type.get<long long>() < HVT_VARTYPE_COUNT)
        info.Type_ = THVTVarType(type.get<int>());
    const json enumeration = p.value("Enumeration", json());
    if (enumeration.is_array())
        for (const json& e : enumeration)
            info.Enumeration << fromJson(e);
    return info;
}

// Every insert, lookup and membership test goes through this key, so "hvt_foo" and "HVT_Foo" share
// one entry, as PHP function names ignore case.
QString key(const QString& name)
{
    return name.toCaseFolded();
}

// The names of a function list reply; anything else is a broken reply.
QStringList namesOf(const json& list)
{
    if (!list.is_array())
        throw std::runtime_error(
            QCoreApplication::translate("TFunctionCache", "The server's function list is not a list of names")
                .toStdString());
    QStringList names;
    names.reserve(qsizetype(list.size()));
    for (const json& n : list) {
        if (!n.is_string())
            throw std::runtime_error(
                QCoreApplication::translate("TFunctionCache",
                                            "The server's function list is not a list of names")
                    .toStdString());
        names << fromJson(n);
    }
    return names;
}

using TIndex = QHash<QString, THVTPHPFunction>;

// Fetches, with one call, the descriptions of the listed names the index
// lacks, and adds them.
void fetchMissing(TIndex& index, const QStringList& names)
{
    // The asked set removes duplicates within one list, case included. For example, with the index
    // holding "A" and names ["a", "B", "b"], only "B" is sent. When every name is cached, no
    // server call is made.
    json missing = json::array();
    QSet<QString> asked;
    for (const QString& name : names)
        if (!index.contains(key(name)) && !asked.contains(key(name))) {
            asked.insert(key(name));
            missing.push_back(toJson(name));
        }
    if (missing.empty())
        return;
    // The index gains entries only after the reply has passed the array check. Descriptions
    // without a name are skipped, and each kept one is keyed by the server's own spelling.
    const json described = HVT_GetFunctions(missing);
    if (!described.is_array())
        throw std::runtime_error(
            QCoreApplication::translate("TFunctionCache", "The server's function descriptions are not a list")
                .toStdString());
    for (const json& d : described) {
        THVTPHPFunction f = TFunctionCache::FromJson(d);
        if (!f.FunctionName.isEmpty())
            index.insert(key(f.FunctionName), std::move(f));
    }
}

} // namespace

TFunctionCache& TFunctionCache::instance()
{
    static TFunctionCache cache;
    return cache;
}

// A missing resource or text that does not parse leaves the built-in list empty without an error:
// with exceptions switched off, parse returns a discarded value, which is not an array.
TFunctionCache::TFunctionCache()
{
    QFile file(QStringLiteral(":/php_functions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const json list = json::parse(file.readAll().toStdString(), nullptr, false);
    if (!list.is_array())
        return;
    fPHPFunctions.reserve(list.size());
    for (const json& d : list)
        fPHPFunctions.push_back(FromJson(d));
}

void TFunctionCache::Invalidate()
{
    fStale = true;
}

void TFunctionCache::Refresh()
{
    // All work happens on locals; fServerFunctions and fStale change only in the last two lines,
    // so a throw from either server call leaves the old list and the stale flag as they were.
    if (!fStale)
        return;
    TStatusGuard busy;
    TIndex index;
    // Seeding the index with the current list is what makes a later refresh ask only for names it
    // has never seen.
    index.reserve(qsizetype(fServerFunctions.size()));
    for (const THVTPHPFunction& f : fServerFunctions)
        index.insert(key(f.FunctionName), f);
    const QStringList names = namesOf(HVT_GetFunctionList(0));
    fetchMissing(index, names);
    // PHP function names ignore case: a name the server now spells
    // differently is still the same function and stays.
    QSet<QString> listed;
    for (const QString& name : names)
        listed.insert(key(name));
    std::vector<THVTPHPFunction> functions;
    functions.reserve(size_t(index.size()));
    for (auto it = index.begin(); it != index.end(); ++it)
        if (listed.contains(it.key()))
            functions.push_back(std::move(it.value()));
    std::sort(functions.begin(), functions.end(), [](const THVTPHPFunction& a, const THVTPHPFunction& b) {
        return a.FunctionName.compare(b.FunctionName, Qt::CaseInsensitive) < 0;
    });
    fServerFunctions = std::move(functions);
    fStale = false;
}

// The index is a local copy, so descriptions fetched here serve this answer only. The output
// follows the server's name order, and a name whose description the server did not return is left
// out.
std::vector<THVTPHPFunction> TFunctionCache::FunctionsOfInstance(THVTID instanceID) const
{
    TStatusGuard busy;
    TIndex index;
    for (const THVTPHPFunction& f : fServerFunctions)
        index.insert(key(f.FunctionName), f);
    const QStringList names = namesOf(HVT_GetFunctionList(instanceID));
    fetchMissing(index, names);
    std::vector<THVTPHPFunction> out;
    out.reserve(size_t(names.size()));
    for (const QString& name : names) {
        auto it = index.constFind(key(name));
        if (it != index.constEnd())
            out.push_back(*it);
    }
    return out;
}

// A function f with one parameter described as "a" gives "f(a: T): R", where T and R are
// VarTypeName of that parameter's type and of the result type; with no parameters it gives "f():
// R".
QString TFunctionCache::SignatureText(const THVTPHPFunction& function)
{
    QStringList params;
    for (const THVTPHPParameterInfo& p : function.Parameters)
        params << p.Description + QStringLiteral(": ") + VarTypeName(p.Type_);
    return function.FunctionName + QLatin1Char('(') + params.join(QStringLiteral(", ")) +
           QStringLiteral("): ") + VarTypeName(function.Result.Type_);
}

const QStringList& TFunctionCache::SuperGlobals()
{
    // The list is built once, on the first call, as 24 entries each written as $_HVT['NAME'].
    static const QStringList list = [] {
        QStringList out;
        for (const char* k :
             {"SELF",      "SENDER",       "VALUE",     "OLDVALUE", "VARIABLE",   "EVENT",
              "TRIGGER",   "TARGET",       "ACTION",    "INSTANCE", "THREAD",     "FORM",
              "COMPONENT", "DIRECTION",    "DURATION",  "STATUS",   "STATUSTEXT", "CONNECTION",
              "DATA",      "CONFIGURATOR", "INSTANCE2", "CLIENTIP", "CLIENTPORT", "INSTANCES"})
            out << QStringLiteral("$_HVT['") + QLatin1StringView(k) + QStringLiteral("']");
        return out;
    }();
    return list;
}

QStringList TFunctionCache::CompletionList() const
{
    // The order matters: the editor's completion list keeps it rather than sorting.
    QStringList out = SuperGlobals();
    out.reserve(out.size() + qsizetype(fServerFunctions.size() + fPHPFunctions.size()));
    for (const THVTPHPFunction& f : fServerFunctions)
        out << SignatureText(f);
    for (const THVTPHPFunction& f : fPHPFunctions)
        out << SignatureText(f);
    return out;
}

THVTPHPFunction TFunctionCache::FromJson(const json& description)
{
    THVTPHPFunction f;
    if (!description.is_object())
        return f;
    f.FunctionName = fromJson(description.value("FunctionName", json()));
    const json params = description.value("Parameters", json());
    if (params.is_array())
        for (const json& p : params)
            f.Parameters.push_back(parameterFromJson(p));
    f.Result = parameterFromJson(description.value("Result", json()));
    return f;
}

bool TFunctionCache::IsActionFunction(const THVTPHPFunction& function)
{
    // The prefix test is case-sensitive, so a name such as "hvt_x" counts as an action function.
    return !function.FunctionName.startsWith(QLatin1StringView("HVT_"));
}

void TFunctionCache::ResetForTests()
{
    // The built-in PHP list is kept. Only the server side is emptied and marked stale.
    fServerFunctions.clear();
    fStale = true;
}
