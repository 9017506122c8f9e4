// Contracts between the main window and the views. A view is a QWidget that
// also implements the interfaces that apply to it; the main window finds them
// with dynamic_cast. Views reach the main window only through IMainInterface.
#pragma once

#include "core/hvt_records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class QDockWidget;
class THVTSOAPProxy;

enum TTreeView : int
{
    tvLogical,
    tvPhysical,
    tvList
};
enum TTreeMode : int
{
    tmDefault,
    tmSelect
};

// Small bit sets over the mirror's enumerations.
template <typename E> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items)
    {
        for (E e : items)
            fBits |= 1u << static_cast<unsigned>(e);
    }
    static constexpr TEnumSet all(int count)
    {
        TEnumSet s;
        s.fBits = (1u << count) - 1;
        return s;
    }
    constexpr bool contains(E e) const { return fBits & (1u << static_cast<unsigned>(e)); }
    constexpr void insert(E e) { fBits |= 1u << static_cast<unsigned>(e); }
    constexpr void remove(E e) { fBits &= ~(1u << static_cast<unsigned>(e)); }
    constexpr bool empty() const { return fBits == 0; }
    constexpr unsigned bits() const { return fBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    unsigned fBits = 0;
};
using TObjectTypes = TEnumSet<THVTObjectType>;
using TVarTypes = TEnumSet<THVTVarType>;

class IWindow
{
public:
    virtual ~IWindow() = default;
    virtual void MessageSink(const THVTMessage& Msg) = 0;
};

class ISavableWindow
{
public:
    virtual ~ISavableWindow() = default;
    virtual bool IsModified() = 0;
    virtual void SaveChanges() = 0; // raises on failure
};

class IObjectWindow : public IWindow
{
public:
    virtual void OpenObject(THVTID ID) = 0;
    virtual THVTID GetObjectID() = 0;
    virtual THVTObjectType GetObjectType() = 0;
};

class IDebugView : public IWindow
{
};

class ILocationView : public IWindow
{
public:
    virtual TTreeView GetTreeView() = 0;
    virtual void SetTreeView(TTreeView TreeView) = 0;
};

// Optional for views: lets a view keep the Escape key (an open in-place
// editor, a quick-filter field to empty, a running search to stop) instead of
// having the main window close it. Return true when the view dealt with the
// key or wants it left to its focused control; the main window then neither
// closes the view nor swallows the key.
class IEscapeHandler
{
public:
    virtual ~IEscapeHandler() = default;
    virtual bool HandleEscape() = 0;
};

class ISpecialPage
{
public:
    virtual ~ISpecialPage() = default;
    virtual void SetInstanceID(THVTID InstanceID) = 0;
};

class IMainInterface
{
public:
    virtual ~IMainInterface() = default;
    virtual void CreateAddView() = 0;
    virtual void CreateAddModuleView() = 0;
    virtual void CreateAddExpertOptionsView() = 0;
    virtual void CreateAddObjectView() = 0;
    virtual THVTID CreateAddCategoryView(THVTID ParentID) = 0;
    virtual THVTID CreateAddInstanceView(THVTID ParentID, const QString& CompatibleGUID) = 0;
    virtual THVTID CreateAddVariableView(THVTID ParentID) = 0;
    virtual THVTID CreateAddScriptView(THVTID ParentID) = 0;
    virtual THVTID CreateAddEventView(THVTEventType EventType, THVTID ScriptID, bool SkipPage) = 0;
    virtual THVTID CreateAddMediaView(THVTID ParentID, THVTMediaType MediaType, bool SkipPage) = 0;
    virtual THVTID CreateAddLinkView(THVTID ParentID, THVTID LinkObject) = 0;
    virtual void CreateEditObjectView(THVTID ObjectID) = 0;
    virtual void CreateEditInstanceView(THVTID InstanceID) = 0;
    virtual void CreateEditScriptView(THVTID ScriptID, int LinePosition, int CharPosition) = 0;
    virtual void CreateEditEventView(THVTID EventID) = 0;
    virtual void CreateEditVariableView(THVTID VariableID) = 0;
    virtual void CreateEditLinkView(THVTID LinkID) = 0;
    virtual void CreateExecuteInstanceView(THVTID InstanceID) = 0;
    virtual void CreateExecuteVariableView(THVTID VariableID) = 0;
    virtual void CreateLocationView(TTreeView TreeView) = 0;
    virtual void CreateEventView(THVTID ObjectID) = 0;
    virtual void CreateStatusVariablesView(THVTID ObjectID) = 0;
    virtual void CreateDebugInstanceView(THVTID InstanceID) = 0;
    virtual THVTID CreateSelectForm() = 0;
    virtual THVTID CreateSelectConfigurator(const QString& GUID) = 0;
    virtual bool CreateSelectTree(TObjectTypes Allowed, TVarTypes AllowedVars, THVTID& ID) = 0;
    virtual void CreateWebsite(const QString& URL) = 0;
    virtual void CreateAddDashboard() = 0;
    virtual void CreateEditDashboard(THVTID FormID) = 0;
};

// One registered kind of view ("Add View" dialog, welcome view links).
struct TView
{
    QString Title;
    QString Description;
    QString Image; // resource picture name
    int Position = 0;
    std::function<QWidget*()> ViewClass; // creates the view window
};

// The program-wide registry of view kinds, filled at program start by each
// component's registration function (called from main).
class TViewHandler
{
public:
    static TViewHandler& instance();
    void AddView(const TView& view);
    const std::vector<TView>& Views() const { return fViews; }
    const TView* FindByTitle(const QString& title) const;
    void clear() { fViews.clear(); }

private:
    std::vector<TView> fViews;
};

// Operations of IMainInterface that other components implement. The main
// window dispatches to these; an empty slot means the function is not
// available in this build (the main window says so).
struct TMainExtensions
{
    std::function<bool(QWidget* parent, TObjectTypes, TVarTypes, THVTID&)> SelectTree;
    std::function<THVTID(QWidget* parent, THVTID parentID)> AddCategory;
    std::function<THVTID(QWidget* parent, THVTID parentID, const QString& compatibleGUID)> AddInstance;
    std::function<THVTID(QWidget* parent, THVTID parentID)> AddVariable;
    std::function<THVTID(QWidget* parent, THVTID parentID)> AddScript;
    std::function<THVTID(QWidget* parent, THVTEventType, THVTID scriptID, bool skipPage)> AddEvent;
    std::function<THVTID(QWidget* parent, THVTID parentID, THVTMediaType, bool skipPage)> AddMedia;
    std::function<THVTID(QWidget* parent, THVTID parentID, THVTID linkObject)> AddLink;
    std::function<void(QWidget* parent)> AddObject;
    std::function<void(QWidget* parent, THVTID)> EditObject;
    std::function<void(QWidget* parent, THVTID)> EditLink;
    std::function<void(QWidget* parent, THVTID)> EditMedia;
    std::function<QWidget*(THVTID)> EditInstanceView; // docked views: return the view window
    std::function<QWidget*(THVTID, int line, int ch)> EditScriptView;
    std::function<QWidget*(THVTID)> EditEventView;
    std::function<QWidget*(THVTID)> EditVariableView;
    std::function<QWidget*(THVTID)> ExecuteInstanceView;
    std::function<QWidget*(THVTID)> ExecuteVariableView;
    std::function<QWidget*(THVTID)> EventView;
    std::function<QWidget*(THVTID)> StatusVariablesView;
    std::function<QWidget*(THVTID)> DebugInstanceView;
    std::function<QWidget*(TTreeView)> LocationView;
    std::function<THVTID(QWidget* parent)> SelectForm;
    std::function<THVTID(QWidget* parent, const QString& guid)> SelectConfigurator;
    std::function<void(QWidget* parent)> AddModuleView;
    std::function<void(QWidget* parent)> AddExpertOptionsView;
    std::function<void(QWidget* parent)> AddDashboard;
    std::function<void(QWidget* parent, THVTID)> EditDashboard;
    std::function<void(QWidget* parent)> SecurityOptions; // the welcome view's Ctrl+Alt+S

    static TMainExtensions& instance();
};

// The program's mirror and main window, set up by the shell at start.
THVTSOAPProxy* HVTProxy();
void SetHVTProxy(THVTSOAPProxy* proxy);
IMainInterface* MainInterface();
void SetMainInterface(IMainInterface* main);

// Busy indicator around long server operations; calls nest. An empty text
// shows the standard "Loading Data...".
void ShowStatus(const QString& text = QString());
void HideStatus();

// Runs HideStatus when it leaves scope (pairs with ShowStatus on failures).
class TStatusGuard
{
public:
    explicit TStatusGuard(const QString& text = QString()) { ShowStatus(text); }
    ~TStatusGuard() { HideStatus(); }
    TStatusGuard(const TStatusGuard&) = delete;
    TStatusGuard& operator=(const TStatusGuard&) = delete;
};

// The first active instance of four core server modules, 0 when the server
// has none; filled once after the mirror is loaded.
struct TCoreModuleIDs
{
    THVTID ArchiveControlID = 0;
    THVTID UtilsControlID = 0;
    THVTID SkinControlID = 0;
    THVTID NotificationControlID = 0;
};
const TCoreModuleIDs& CoreModuleIDs();
void SetCoreModuleIDs(const TCoreModuleIDs& ids);

// Command-line switches of the running console ("/debug", "/record", ...),
// for components that change behaviour with them.
bool HasSwitch(const QString& name);
void SetProgramArguments(const QStringList& arguments);
const QStringList& ProgramArguments(); // with the program path first
