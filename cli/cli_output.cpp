/*
 * Turns the mirror's objects, profiles and change messages into the text and JSON that the CLI
 * prints. The plain forms are tab-separated lines, with field() turning tabs and line breaks
 * inside values into blanks. The JSON forms are ordered_json values, so keys keep insertion order,
 * and they are serialized through Dump, which replaces invalid UTF-8 instead of throwing. TreeJson
 * and ProfilesJson add one dumped element at a time to an array string rather than building one
 * large value. The mirror is always taken by const reference.
 */
#include "cli/cli_output.h"

#include <QMetaType>
#include <QVariant>

namespace cliout {
namespace {

std::string utf8(const QString& s)
{
    // QString::toStdString produces UTF-8.
    return s.toStdString();
}

// Plain output is one record per line with tab-separated fields, so tabs and
// line breaks inside a field become blanks.
std::string field(const QString& s)
{
    std::string out = s.toStdString();
    // This works on UTF-8 bytes; these three byte values never occur inside a multi-byte sequence,
    // so replacing them in place keeps the text valid.
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::string number(double v)
{
    // Uses up to 15 significant digits and ignores the locale: 0.1 prints "0.1" and 1e20 prints
    // "1e+20".
    return QString::number(v, 'g', 15).toStdString();
}

// Signed small integers become int and long types become long long. All unsigned types go through
// unsigned 64-bit, so their sign is kept. A QVariant with no value becomes null, and any other
// type falls back to its toString text, which is empty for types without a string conversion.
nlohmann::ordered_json variantJson(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
        return v.toInt();
    case QMetaType::LongLong:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return utf8(v.toString());
    default:
        if (!v.isValid())
            return nullptr;
        return utf8(v.toString());
    }
}

nlohmann::ordered_json objectJson(const THVTSOAPProxy& mirror, const THVTObject& o)
{
    nlohmann::ordered_json j = {{"id", o.ObjectID},
                                {"parentID", o.ParentID},
                                {"type", utf8(ObjectTypeName(o.ObjectType))},
                                {"name", utf8(o.ObjectName)},
                                {"ident", utf8(o.ObjectIdent)},
                                {"location", utf8(mirror.GetLocation(o.ObjectID))},
                                {"children", o.ChildrenIDs}};
    // The valueType and value keys appear only when GetVariable finds a record, so a variable
    // object without one is dumped without them.
    if (o.ObjectType == otVariable) {
        if (const THVTVariable* v = mirror.GetVariable(o.ObjectID)) {
            j["valueType"] = utf8(VarTypeName(v->VariableValue.ValueType));
            j["value"] = utf8(mirror.GetValueFormatted(o.ObjectID));
        }
    }
    return j;
}

nlohmann::ordered_json profileJson(const THVTVarProfile& p)
{
    // Built as an explicit array so that a profile without associations dumps as [] rather than
    // null.
    nlohmann::ordered_json associations = nlohmann::ordered_json::array();
    for (const THVTValueAssociation& a : p.Associations)
        associations.push_back(
            {{"value", a.Value}, {"name", utf8(a.Name)}, {"icon", utf8(a.Icon)}, {"color", a.Color}});
    return {{"name", utf8(p.ProfileName)},
            {"type", utf8(VarTypeName(p.ProfileType))},
            {"prefix", utf8(p.Prefix)},
            {"suffix", utf8(p.Suffix)},
            {"minValue", p.MinValue},
            {"maxValue", p.MaxValue},
            {"stepSize", p.StepSize},
            {"digits", p.Digits},
            {"icon", utf8(p.Icon)},
            {"readOnly", p.IsReadOnly},
            {"associations", std::move(associations)}};
}

} // namespace

std::string Dump(const nlohmann::ordered_json& value)
{
    // The indent of -1 gives compact output. ensure_ascii false keeps non-ASCII text as UTF-8, and
    // the replace handler substitutes U+FFFD for invalid bytes where nlohmann would otherwise
    // throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json MessageData(const THVTMessage& msg)
{
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (const QVariant& v : msg.Data)
        data.push_back(variantJson(v));
    return data;
}

std::string MessageLine(const THVTMessage& msg)
{
    // JSON escapes tabs and line breaks inside strings, so the data column cannot split the line;
    // only the name needs field().
    return std::to_string(msg.SenderID) + '\t' + field(GetMessageName(msg.Message)) + '\t' +
           Dump(MessageData(msg)) + '\n';
}

std::string MessageJsonLine(const THVTMessage& msg)
{
    // Both the numeric message code and its name are written, so scripts can match either.
    const nlohmann::ordered_json j = {{"sender", msg.SenderID},
                                      {"message", msg.Message},
                                      {"name", utf8(GetMessageName(msg.Message))},
                                      {"data", MessageData(msg)}};
    return Dump(j) + '\n';
}

std::string TreeText(const THVTSOAPProxy& mirror)
{
    std::string out;
    // Probing every possible id in ascending order gives the listing its order. Non-variables
    // still get the trailing tab and an empty value column, as in "5\tlocation\tkind\t\n".
    for (int id = 0; id < 65536; ++id) {
        const THVTObject* o = mirror.GetObject(THVTID(id));
        if (!o)
            continue;
        out += std::to_string(id);
        out += '\t';
        out += field(mirror.GetLocation(THVTID(id)));
        out += '\t';
        out += field(ObjectTypeName(o->ObjectType));
        out += '\t';
        if (o->ObjectType == otVariable)
            out += field(mirror.GetValueFormatted(THVTID(id)));
        out += '\n';
    }
    return out;
}

std::string TreeJson(const THVTSOAPProxy& mirror)
{
    // Written element by element: a 65k-element JSON value would cost more
    // memory than the mirror itself.
    std::string out = "[";
    // Puts a comma before every element except the first, since skipped ids make the index useless
    // for that.
    bool first = true;
    for (int id = 0; id < 65536; ++id) {
        const THVTObject* o = mirror.GetObject(THVTID(id));
        if (!o)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += Dump(objectJson(mirror, *o));
    }
    out += "]\n";
    return out;
}

std::string ProfilesText(const THVTSOAPProxy& mirror)
{
    std::string out;
    for (const auto& [name, p] : mirror.Profiles) {
        // Null profile entries are skipped, so they appear in neither form and in no count.
        if (!p)
            continue;
        // The plain form gives only the number of associations; their contents appear only in the
        // JSON form.
        out += field(p->ProfileName) + '\t' + field(VarTypeName(p->ProfileType)) + '\t' + field(p->Prefix) +
               '\t' + field(p->Suffix) + '\t' + number(p->MinValue) + '\t' + number(p->MaxValue) + '\t' +
               number(p->StepSize) + '\t' + std::to_string(p->Digits) + '\t' + field(p->Icon) + '\t' +
               std::to_string(p->Associations.size()) + '\n';
    }
    return out;
}

std::string ProfilesJson(const THVTSOAPProxy& mirror)
{
    std::string out = "[";
    bool first = true;
    for (const auto& [name, p] : mirror.Profiles) {
        if (!p)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += Dump(profileJson(*p));
    }
    out += "]\n";
    return out;
}

std::string StatsText(const THVTSOAPProxy& mirror, long long snapshotBytes, double loadMs)
{
    int counts[HVT_OBJECTTYPE_COUNT] = {};
    int total = 0;
    for (const auto& o : mirror.ObjectList) {
        if (!o)
            continue;
        ++total;
        // An object whose type falls outside the table is counted in the total only, so the
        // per-type lines can add up to less than "objects".
        if (o->ObjectType >= 0 && o->ObjectType < HVT_OBJECTTYPE_COUNT)
            ++counts[o->ObjectType];
    }
    std::string out = "objects\t" + std::to_string(total) + '\n';
    // Every type gets a line, including types with a count of 0, so scripts can rely on a fixed
    // set of lines.
    for (int k = 0; k < HVT_OBJECTTYPE_COUNT; ++k)
        out += utf8(ObjectTypeName(THVTObjectType(k))) + '\t' + std::to_string(counts[k]) + '\n';
    int profiles = 0;
    for (const auto& entry : mirror.Profiles)
        profiles += entry.second ? 1 : 0;
    out += "profiles\t" + std::to_string(profiles) + '\n';
    out += "snapshot bytes\t" + std::to_string(snapshotBytes) + '\n';
    // QString::number ignores the locale: scripts read this figure.
    out += "load ms\t" + QString::number(loadMs, 'f', 1).toStdString() + '\n';
    return out;
}

} // namespace cliout
