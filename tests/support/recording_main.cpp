/*
 * Implements the recording main interface: every operation funnels through record, which appends a
 * TMainCall holding the operation's name and its arguments packed into a QVariantList, then
 * returns the result the test stored under that name. Operations that return an id go through id,
 * which turns that stored value into a THVTID. A name with no stored result yields an invalid
 * QVariant, so ids come out 0 and the picker's answer false. Texts turns the recorded calls into
 * plain strings that a test can compare.
 */
#include "tests/support/recording_main.h"

// Each argument adds one blank and its toString form, so a bool argument prints as "true" or
// "false". An argument whose text is empty still adds its blank, which leaves two blanks in a row.
QString TMainCall::Text() const
{
    QStringList parts{Operation};
    for (const QVariant& a : Arguments)
        parts << a.toString();
    return parts.join(QLatin1Char(' '));
}

QStringList TRecordingMain::Texts() const
{
    QStringList texts;
    for (const TMainCall& c : Calls)
        texts << c.Text();
    return texts;
}

// The call is stored before the lookup, so operations with no result set still appear in Calls.
// QHash::value gives an invalid QVariant for a name never set.
QVariant TRecordingMain::record(const char* operation, QVariantList arguments)
{
    const QString name = QLatin1String(operation);
    Calls.push_back({name, std::move(arguments)});
    return fResults.value(name);
}

// toUInt gives 0 for an invalid or non-numeric QVariant, so an unset id result reads as 0.
THVTID TRecordingMain::id(const char* operation, QVariantList arguments)
{
    return THVTID(record(operation, std::move(arguments)).toUInt());
}

void TRecordingMain::CreateAddView()
{
    record("CreateAddView");
}

void TRecordingMain::CreateAddModuleView()
{
    record("CreateAddModuleView");
}

void TRecordingMain::CreateAddExpertOptionsView()
{
    record("CreateAddExpertOptionsView");
}

void TRecordingMain::CreateAddObjectView()
{
    record("CreateAddObjectView");
}

THVTID TRecordingMain::CreateAddCategoryView(THVTID ParentID)
{
    return id("CreateAddCategoryView", {ParentID});
}

THVTID TRecordingMain::CreateAddInstanceView(THVTID ParentID, const QString& CompatibleGUID)
{
    return id("CreateAddInstanceView", {ParentID, CompatibleGUID});
}

THVTID TRecordingMain::CreateAddVariableView(THVTID ParentID)
{
    return id("CreateAddVariableView", {ParentID});
}

THVTID TRecordingMain::CreateAddScriptView(THVTID ParentID)
{
    return id("CreateAddScriptView", {ParentID});
}

// Enum arguments are cast to int so that QVariant can hold them and Text prints them as numbers.
THVTID TRecordingMain::CreateAddEventView(THVTEventType EventType, THVTID ScriptID, bool SkipPage)
{
    return id("CreateAddEventView", {int(EventType), ScriptID, SkipPage});
}

THVTID TRecordingMain::CreateAddMediaView(THVTID ParentID, THVTMediaType MediaType, bool SkipPage)
{
    return id("CreateAddMediaView", {ParentID, int(MediaType), SkipPage});
}

THVTID TRecordingMain::CreateAddLinkView(THVTID ParentID, THVTID LinkObject)
{
    return id("CreateAddLinkView", {ParentID, LinkObject});
}

void TRecordingMain::CreateEditObjectView(THVTID ObjectID)
{
    record("CreateEditObjectView", {ObjectID});
}

void TRecordingMain::CreateEditInstanceView(THVTID InstanceID)
{
    record("CreateEditInstanceView", {InstanceID});
}

void TRecordingMain::CreateEditScriptView(THVTID ScriptID, int LinePosition, int CharPosition)
{
    record("CreateEditScriptView", {ScriptID, LinePosition, CharPosition});
}

void TRecordingMain::CreateEditEventView(THVTID EventID)
{
    record("CreateEditEventView", {EventID});
}

void TRecordingMain::CreateEditVariableView(THVTID VariableID)
{
    record("CreateEditVariableView", {VariableID});
}

void TRecordingMain::CreateEditLinkView(THVTID LinkID)
{
    record("CreateEditLinkView", {LinkID});
}

void TRecordingMain::CreateExecuteInstanceView(THVTID InstanceID)
{
    record("CreateExecuteInstanceView", {InstanceID});
}

void TRecordingMain::CreateExecuteVariableView(THVTID VariableID)
{
    record("CreateExecuteVariableView", {VariableID});
}

void TRecordingMain::CreateLocationView(TTreeView TreeView)
{
    record("CreateLocationView", {int(TreeView)});
}

void TRecordingMain::CreateEventView(THVTID ObjectID)
{
    record("CreateEventView", {ObjectID});
}

void TRecordingMain::CreateStatusVariablesView(THVTID ObjectID)
{
    record("CreateStatusVariablesView", {ObjectID});
}

void TRecordingMain::CreateDebugInstanceView(THVTID InstanceID)
{
    record("CreateDebugInstanceView", {InstanceID});
}

// The empty list is passed explicitly because id, unlike record, has no default for its arguments.
THVTID TRecordingMain::CreateSelectForm()
{
    return id("CreateSelectForm", {});
}

THVTID TRecordingMain::CreateSelectConfigurator(const QString& GUID)
{
    return id("CreateSelectConfigurator", {GUID});
}

bool TRecordingMain::CreateSelectTree(TObjectTypes Allowed, TVarTypes AllowedVars, THVTID& ID)
{
    // ID is recorded as it was on entry, before the SelectTree callback can change it. The sets
    // are stored as their bits values.
    const QVariant result = record("CreateSelectTree", {Allowed.bits(), AllowedVars.bits(), ID});
    // When a callback is set, its answer wins and the stored result is ignored. Without one, ID is
    // left as it came in.
    if (SelectTree)
        return SelectTree(Allowed, AllowedVars, ID);
    return result.toBool();
}

void TRecordingMain::CreateWebsite(const QString& URL)
{
    record("CreateWebsite", {URL});
}

void TRecordingMain::CreateAddDashboard()
{
    record("CreateAddDashboard");
}

void TRecordingMain::CreateEditDashboard(THVTID FormID)
{
    record("CreateEditDashboard", {FormID});
}
