// Operations of IMainInterface that components implement. The main window
// dispatches to these; an empty slot means the function is not available in
// this build (the main window says so).
#pragma once

#include "core/hvt_records.h"
#include "viewkit/view_types.h"

#include <QString>

#include <functional>

class QWidget;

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
    // The change-gateway dialog (modal) for an instance; the edit-instance
    // view's toolbar opens it.
    std::function<void(QWidget* parent, THVTID instanceID)> ChangeGateway;
    // The logged values of one variable on one day (modal), from the variable
    // dialog and the archive page; start is a unix time on the day to show.
    std::function<void(QWidget* parent, THVTID archiveID, THVTID variableID, qint64 start)> LoggedValuesView;
    // Where an object is referred to (modal, with the server's search): the
    // object of the reference the user picked (0: none) and its line.
    std::function<THVTID(QWidget* parent, THVTID objectID, int& line)> SearchReferences;

    // Opens a media object as the location tree does (image preview,
    // document handed to the desktop); the command palette uses it.
    std::function<void(QWidget* parent, THVTID mediaID)> OpenMedia;

    static TMainExtensions& instance();
};
