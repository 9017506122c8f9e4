// TfrmLocationFrame: the common settings of an object (name, location,
// description, icon, visibility, usability) as the add and edit dialogs embed
// them, and the server calls that apply them to a new object.
#pragma once

#include "core/hvt_types.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmLocationFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLocationFrame(QWidget* parent = nullptr);

    // The parent id; the text beside it shows its location string.
    void SetLocation(THVTID id);
    void SetName(const QString& name);
    // Keeps the text's line-break convention for Description().
    void SetDescription(const QString& description);
    void SetIcon(const QString& icon);
    void SetHidden(bool hidden);
    void SetDisabled(bool disabled);
    // Shown read-only under "Ident:" when not empty.
    void SetIdent(const QString& ident);

    QString Name() const;
    THVTID Location() const { return fLocation; }
    // Line feeds when the preset text had only line feeds, carriage returns
    // when it had only those, carriage return plus line feed otherwise.
    QString Description() const;
    QString Icon() const;
    bool Hidden() const;
    bool Disabled() const;

    // The location's "Select": the object picker, starting at the current
    // parent (at the object picked last when that is the root).
    void SelectLocation();
    // The icon's "Select": the icon selector with the current text.
    void SelectIcon();

    QLineEdit* edName;
    QLineEdit* edLocation;
    QPushButton* btnSelectLocation;
    QPlainTextEdit* mmDescription;
    QLineEdit* edIcon;
    QPushButton* btnSelectIcon;
    QCheckBox* chkVisible;
    QCheckBox* chkEnabled;
    QLabel* lblIdent;
    QLineEdit* edIdent;

private:
    enum class TLineBreak
    {
        LF,
        CR,
        CRLF
    };

    THVTID fLocation = 0;
    TLineBreak fLineBreak = TLineBreak::CRLF;
};

// Applies the frame's values to the object just created, in this order:
// name, parent, description, icon, hidden, disabled.
void ApplyCommonSettings(THVTID id, const TfrmLocationFrame& frame);
