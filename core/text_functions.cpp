// Text helpers shared by the views: type names, message names, association
// templates, wildcard matching and date-time texts.
#include "core/hvt_soap_proxy.h"

#include "core/mirror_storage_p.h"

#include <QDateTime>
#include <QLocale>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

using namespace hvt::mirror_detail;

namespace {

// The index is the THVTVarType value; VarTypeName and VarTypeFromName both assume these six
// entries and this order.
const char* const kVarTypeNames[] = {"Boolean", "Integer", "Float", "String", "Variant", "Array"};
// QT_TRANSLATE_NOOP only marks the names for extraction in the "ObjectType" context, so
// ObjectTypeName returns the English source text as it stands.
const char* const kObjectTypeNames[] = {
    QT_TRANSLATE_NOOP("ObjectType", "Category"), QT_TRANSLATE_NOOP("ObjectType", "Instance"),
    QT_TRANSLATE_NOOP("ObjectType", "Variable"), QT_TRANSLATE_NOOP("ObjectType", "Script"),
    QT_TRANSLATE_NOOP("ObjectType", "Event"),    QT_TRANSLATE_NOOP("ObjectType", "Media"),
    QT_TRANSLATE_NOOP("ObjectType", "Link")};

// Catalogue names. Left out on purpose (they read as "unknown"): OM_CHANGEICON,
// OM_CHANGEDISABLED, the condition messages and PM_ASSOCIATIONCHANGED.
const std::unordered_map<int, const char*>& messageNames()
{
    // A function-local static is built once, on first use, and its initialisation is thread-safe
    // under C++11, so GetMessageName can be called from any thread.
    static const std::unordered_map<int, const char*> names = {
        {10000, "HVT_BASE"},
        {10001, "HVT_KERNELSHUTDOWN"},
        {10002, "HVT_KERNELSTARTED"},
        {10100, "HVT_KERNELMESSAGE"},
        {10101, "KR_CREATE"},
        {10102, "KR_INIT"},
        {10103, "KR_READY"},
        {10104, "KR_UNINIT"},
        {10105, "KR_SHUTDOWN"},
        {10200, "HVT_LOGMESSAGE"},
        {10201, "KL_MESSAGE"},
        {10202, "KL_SUCCESS"},
        {10203, "KL_NOTIFY"},
        {10204, "KL_WARNING"},
        {10205, "KL_ERROR"},
        {10206, "KL_DEBUG"},
        {10207, "KL_CUSTOM"},
        {10300, "HVT_MODULEMESSAGE"},
        {10301, "ML_LOAD"},
        {10302, "ML_UNLOAD"},
        {10400, "HVT_OBJECTMESSAGE"},
        {10401, "OM_REGISTER"},
        {10402, "OM_UNREGISTER"},
        {10403, "OM_CHANGEPARENT"},
        {10404, "OM_CHANGENAME"},
        {10405, "OM_CHANGEINFO"},
        {10406, "OM_CHANGETYPE"},
        {10407, "OM_CHANGESUMMARY"},
        {10408, "OM_CHANGEPOSITION"},
        {10409, "OM_CHANGEREADONLY"},
        {10410, "OM_CHANGEHIDDEN"},
        {10412, "OM_CHILDADDED"},
        {10413, "OM_CHILDREMOVED"},
        {10414, "OM_CHANGEIDENT"},
        {10500, "HVT_INSTANCEMESSAGE"},
        {10501, "IM_CREATE"},
        {10502, "IM_DELETE"},
        {10503, "IM_CONNECT"},
        {10504, "IM_DISCONNECT"},
        {10505, "IM_CHANGESTATUS"},
        {10506, "IM_CHANGESETTINGS"},
        {10507, "IM_CHANGESEARCH"},
        {10508, "IM_SEARCHUPDATE"},
        {10509, "IM_SEARCHPROGRESS"},
        {10510, "IM_SEARCHCOMPLETE"},
        {10600, "HVT_VARIABLEMESSAGE"},
        {10601, "VM_CREATE"},
        {10602, "VM_DELETE"},
        {10603, "VM_UPDATE"},
        {10604, "VM_CHANGEPROFILENAME"},
        {10605, "VM_CHANGEPROFILEACTION"},
        {10700, "HVT_SCRIPTMESSAGE"},
        {10701, "SM_CREATE"},
        {10702, "SM_DELETE"},
        {10703, "SM_CHANGEFILE"},
        {10704, "SM_BROKEN"},
        {10800, "HVT_EVENTMESSAGE"},
        {10801, "EM_CREATE"},
        {10802, "EM_DELETE"},
        {10803, "EM_UPDATE"},
        {10804, "EM_CHANGEACTIVE"},
        {10805, "EM_CHANGELIMIT"},
        {10806, "EM_CHANGESCRIPT"},
        {10807, "EM_CHANGETRIGGER"},
        {10808, "EM_CHANGETRIGGERVALUE"},
        {10809, "EM_CHANGETRIGGEREXECUTION"},
        {10810, "EM_CHANGECYCLIC"},
        {10811, "EM_CHANGECYCLICDATEFROM"},
        {10812, "EM_CHANGECYCLICDATETO"},
        {10813, "EM_CHANGECYCLICTIMEFROM"},
        {10814, "EM_CHANGECYCLICTIMETO"},
        {10815, "EM_ADDSCHEDULEACTION"},
        {10816, "EM_REMOVESCHEDULEACTION"},
        {10817, "EM_CHANGESCHEDULEACTION"},
        {10818, "EM_ADDSCHEDULEGROUP"},
        {10819, "EM_REMOVESCHEDULEGROUP"},
        {10820, "EM_CHANGESCHEDULEGROUP"},
        {10821, "EM_ADDSCHEDULEGROUPPOINT"},
        {10822, "EM_REMOVESCHEDULEGROUPPOINT"},
        {10823, "EM_CHANGESCHEDULEGROUPPOINT"},
        {10900, "HVT_MEDIAMESSAGE"},
        {10901, "MM_CREATE"},
        {10902, "MM_DELETE"},
        {10903, "MM_CHANGEFILE"},
        {10904, "MM_AVAILABLE"},
        {10905, "MM_UPDATE"},
        {11000, "HVT_LINKMESSAGE"},
        {11001, "LM_CREATE"},
        {11002, "LM_DELETE"},
        {11003, "LM_CHANGETARGET"},
        {11100, "HVT_DATAMESSAGE"},
        {11101, "DM_CONNECT"},
        {11102, "DM_DISCONNECT"},
        {11200, "HVT_ENGINEMESSAGE"},
        {11201, "SE_UPDATE"},
        {11202, "SE_EXECUTE"},
        {11203, "SE_RUNNING"},
        {11300, "HVT_PROFILEMESSAGE"},
        {11301, "PM_CREATE"},
        {11302, "PM_DELETE"},
        {11303, "PM_CHANGETEXT"},
        {11304, "PM_CHANGEVALUES"},
        {11305, "PM_CHANGEDIGITS"},
        {11306, "PM_CHANGEICON"},
        {11307, "PM_ASSOCIATIONADDED"},
        {11308, "PM_ASSOCIATIONREMOVED"},
        {11400, "HVT_TIMERMESSAGE"},
    };
    return names;
}

// Width and precision above this are refused: nothing sensible needs them
// and they keep the formatted text small.
constexpr int kMaxFieldSize = 1024;
// Caps the returned association text, whatever the format produces.
constexpr int kMaxFormattedLength = 1024;

[[noreturn]] void formatError()
{
    throw std::runtime_error("Format error");
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Accepts only "%%" and at most one floating conversion (flags, width and
// precision allowed; no '*', no length modifier, no positional argument), so
// the template can never read an argument that is not there.
void validateTemplate(const QString& s)
{
    // Counts real conversions, so "%%" escapes never take part in the single-conversion limit.
    int conversions = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != QLatin1Char('%'))
            continue;
        // A lone '%' at the very end is refused, as is anything that ends partway through a
        // conversion.
        if (++i >= n)
            formatError();
        if (s[i] == QLatin1Char('%'))
            continue;
        while (i < n && QStringView(u"-+ #0").contains(s[i]))
            ++i;
        int width = 0;
        while (i < n && isAsciiDigit(s[i])) {
            width = width * 10 + (s[i].unicode() - '0');
            // Checked at each digit, so the running value never goes much past 1024 and cannot
            // overflow: "%2000f" fails at its fourth digit.
            if (width > kMaxFieldSize)
                formatError();
            ++i;
        }
        if (i < n && s[i] == QLatin1Char('.')) {
            ++i;
            int precision = 0;
            while (i < n && isAsciiDigit(s[i])) {
                precision = precision * 10 + (s[i].unicode() - '0');
                if (precision > kMaxFieldSize)
                    formatError();
                ++i;
            }
        }
        // Only floating conversions pass. For example, "%5.1f %%" is accepted, while "%s", "%d",
        // "%*f" and "%lf" are refused because the character after the width and precision is not
        // one of feEgGaAF.
        if (i >= n || !QStringView(u"feEgGaAF").contains(s[i]))
            formatError();
        // A second conversion is refused, because only one double argument is ever passed. For
        // example, "%.1f/%.1f" fails here.
        if (++conversions > 1)
            formatError();
    }
}

QString longTimeFormat(const QLocale& locale)
{
    // The long time format with seconds, but without the time-zone name that
    // Qt's long format carries.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out.append(c);
    }
    // simplified collapses the spaces left behind, so "HH:mm:ss t" becomes "HH:mm:ss".
    return out.simplified();
}

} // namespace

QString VarTypeName(THVTVarType t)
{
    const int i = int(t);
    // Values outside 0..5 give an empty text rather than an out-of-range read of the table.
    return i >= 0 && i < 6 ? QString::fromLatin1(kVarTypeNames[i]) : QString();
}

int VarTypeFromName(const QString& name)
{
    // The match is exact and case-sensitive, and unknown names give -1.
    for (int i = 0; i < 6; ++i)
        if (name == QString::fromLatin1(kVarTypeNames[i]))
            return i;
    return -1;
}

QString ObjectTypeName(THVTObjectType t)
{
    const int i = int(t);
    // HVT_OBJECTTYPE_COUNT bounds the index, so the table must have at least that many entries.
    return i >= 0 && i < HVT_OBJECTTYPE_COUNT ? QString::fromLatin1(kObjectTypeNames[i]) : QString();
}

QString GetMessageName(int messageID)
{
    const auto& names = messageNames();
    auto it = names.find(messageID);
    if (it != names.end())
        return QString::fromLatin1(it->second);
    // Ids missing from the table, including those left out on purpose, come out as "unknown. id =
    // 10411".
    return QStringLiteral("unknown. id = %1").arg(messageID);
}

QString FormatAssociationText(const QString& templ, double value)
{
    // "%d" and "%<digits>d" become "%.0f"/"%<digits>.0f". Only the original
    // length is scanned, so a placeholder pushed past it stays as it was (and
    // is then refused by the validation).
    QString s = templ;
    const qsizetype scanned = templ.size();
    // i runs over the original length while s grows by two characters per replacement. For
    // example, "%3d %" becomes "%3.0f %" before validation.
    for (qsizetype i = 0; i < scanned; ++i) {
        if (s[i] != QLatin1Char('%'))
            continue;
        qsizetype j = i + 1;
        while (j < s.size() && isAsciiDigit(s[j]))
            ++j;
        // Only a '%', optional digits, then 'd' is rewritten; a flag or precision in front of the
        // 'd' leaves it alone, and validation then refuses it.
        if (j < s.size() && s[j] == QLatin1Char('d')) {
            s[j] = QLatin1Char('f');
            s.insert(j, QStringLiteral(".0"));
        }
    }
    validateTemplate(s);

    const QByteArray format = s.toUtf8();
    // A first call with a null buffer measures the length, and a negative result means the format
    // could not be applied.
    const int needed = std::snprintf(nullptr, 0, format.constData(), value);
    if (needed < 0)
        formatError();
    // One extra byte holds the terminating zero that snprintf writes; the returned text then uses
    // only the needed characters.
    std::vector<char> buffer(size_t(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), format.constData(), value);
    return QString::fromUtf8(buffer.data(), needed).left(kMaxFormattedLength);
}

bool MatchesWildcard(const QString& text, const QString& pattern)
{
    if (text.size() > 255 || pattern.size() > 255)
        throw std::runtime_error(ProxyTexts::tr("Soruce/Pattern exceeds length of 255 chars").toStdString());
    // starP and starT remember the last '*' and the text position it was tried at, so a mismatch
    // can retry with that star swallowing one more character.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    const qsizetype tn = text.size(), pn = pattern.size();
    while (t < tn) {
        if (p < pn && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pn && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (starP >= 0) {
            // On a mismatch after a star, the star absorbs one more text character. For example,
            // text "abc" against "a*c": 'c' fails on 'b', the star takes 'b', then 'c' matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab**" but not "ab?".
    while (p < pn && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pn;
}

QString DateText(qint64 unixTime)
{
    // fromSecsSinceEpoch gives local time, so the date is the local calendar day in the default
    // locale's short format.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(unixTime).date(), QLocale::ShortFormat);
}

QString TimeText(qint64 unixTime)
{
    const QLocale locale;
    return locale.toString(QDateTime::fromSecsSinceEpoch(unixTime).time(), longTimeFormat(locale));
}

QString DateTimeText(qint64 unixTime)
{
    // A single space joins the two parts, each formatted in the default locale.
    return DateText(unixTime) + QLatin1Char(' ') + TimeText(unixTime);
}
