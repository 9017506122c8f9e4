// Contracts between the main window and the views. A view is a QWidget that
// also implements the interfaces that apply to it; the main window finds them
// with dynamic_cast.
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_types.h"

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

// IWindow is a virtual base: a view may be both an object window and a
// debug view and must still be found as one IWindow.
class IObjectWindow : public virtual IWindow
{
public:
    virtual void OpenObject(THVTID ID) = 0;
    virtual THVTID GetObjectID() = 0;
    virtual THVTObjectType GetObjectType() = 0;
};

class IDebugView : public virtual IWindow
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

// Optional for views that list objects (the location tree): makes the
// object's row the only selected one and scrolls to it. False when the view
// has no row for it (another mode, a filter).
class IObjectRevealer
{
public:
    virtual ~IObjectRevealer() = default;
    virtual bool RevealObject(THVTID ID) = 0;
};
